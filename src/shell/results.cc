/*
 * Writes the results heading, then either the reason alone, returning before any value in lines is
 * read, or each label and number in list order.
 */
#include "shell/results.h"

#include "shell/domain_messages.h"
#include "shell/texts.h"

namespace quelbix {

void WriteResults(Console& con, Reason why, std::initializer_list<ResultLine> lines) {
  con.WriteEmptyLine();
  con.WriteText(texts::kResults, true);
  con.WriteEmptyLine();
  if (why != Reason::kNone) {
    con.WriteText(NoResultLine(why), true);
    return;
  }
  for (const ResultLine& line : lines) {
    con.WriteText(line.label, false);
    con.WriteNumber(line.value, true);
  }
}

}  // namespace quelbix
