#pragma once

#include <ostream>
#include <vector>

// One row of a source scan's table: a source as a file of the tree would hold it (the file's
// path, relative to the checkout, tells its kind), and the lines the scan must name in it; none
// for a neighbour that is no finding.
struct ScanRow {
    const char* name;
    const char* file;
    const char* text;
    std::vector<int> lines;
};

inline void PrintTo(const ScanRow& row, std::ostream* os)
{
    *os << row.name;
}
