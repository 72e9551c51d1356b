// The number formats: the plain format of WriteNumber and the pictures of the
// result rows, over values of every shape the calculations write.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "shell/number_format.h"

namespace quelbix {
namespace {

// Fractions, whole numbers, the exponent form, negatives, tiny values.
constexpr std::array<float, 16> kValues = {
    0.85f,      47.65103f, 100.0f,    -1.0f,       0.3219281f, 12345678.0f, 1.234568e7f, 5521.01f,
    -0.000123f, 3.0e-20f,  2.675f,    999999.94f,  1.0e30f,    0.0f,        65.6f,       -3868.68f};

void BM_NumberText(benchmark::State& state) {
  std::size_t i = 0, bytes = 0;
  for (auto _ : state) {
    std::string text = NumberText(kValues[i]);
    bytes += text.size();
    benchmark::DoNotOptimize(text.data());
    i = (i + 1) % kValues.size();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_NumberText);

void BM_PictureText(benchmark::State& state, const char* picture) {
  std::size_t i = 0;
  for (auto _ : state) {
    std::string text = PictureText(picture, kValues[i]);
    benchmark::DoNotOptimize(text.data());
    i = (i + 1) % kValues.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_PictureText, two_decimals, "#####.##");
BENCHMARK_CAPTURE(BM_PictureText, whole_number, "########");
BENCHMARK_CAPTURE(BM_PictureText, thousands, "#,#########.##");

}  // namespace
}  // namespace quelbix
