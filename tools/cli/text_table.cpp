// Plain-text tables for a terminal, shared by the table writers of `ortavane`.
#include "tools/cli/text_table.h"

#include <algorithm>
#include <cstddef>

namespace cli {

std::string renderTable(const std::vector<TableColumn>& columns,
                        const std::vector<std::vector<std::string>>& rows, LineEnds ends) {
  std::vector<std::size_t> widths;
  for (const TableColumn& column : columns) widths.push_back(column.heading.size());
  for (const auto& row : rows)
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());

  auto line = [&](auto cellOf) {
    std::string out;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      std::string cell = cellOf(c);
      std::string padding(widths[c] - cell.size(), ' ');
      bool last = c + 1 == columns.size();
      if (columns[c].alignRight)
        out += padding + cell;
      else
        out += cell + (last ? "" : padding);
      if (!last) out += "  ";
    }
    if (ends == LineEnds::Trimmed)
      while (!out.empty() && out.back() == ' ') out.pop_back();
    return out + "\n";
  };
  std::string out = line([&](std::size_t c) { return columns[c].heading; });
  out += line([&](std::size_t c) { return std::string(widths[c], '-'); });
  for (const auto& row : rows) out += line([&](std::size_t c) { return row[c]; });
  return out;
}

}  // namespace cli
