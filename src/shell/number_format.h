// The two ways the program writes numbers: the plain number format (up to 7
// significant digits) and pictures such as "#####.##".
#pragma once

#include <string>
#include <string_view>

namespace quelbix {

// The plain number format without its trailing blank: " .85", "-1",
// " 1.234568E+07".
std::string NumberText(float value);

// The value through a picture of "#", at most one "." and at most one ","
// before the point: "   12.35", "%123456792".
std::string PictureText(std::string_view picture, float value);

}  // namespace quelbix
