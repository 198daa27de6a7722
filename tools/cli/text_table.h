// Plain-text tables for a terminal, shared by the table writers of `ortavane`.
#pragma once

#include <string>
#include <vector>

namespace cli {

struct TableColumn {
  std::string heading;
  bool alignRight = false;
};

/// What becomes of the spaces that end a line whose last cells are blank.
enum class LineEnds { Trimmed, Padded };

/// Columns padded to their widest cell, two spaces apart, with a rule of dashes under the
/// headings; every row has one cell per column.
std::string renderTable(const std::vector<TableColumn>& columns,
                        const std::vector<std::vector<std::string>>& rows,
                        LineEnds ends = LineEnds::Trimmed);

}  // namespace cli
