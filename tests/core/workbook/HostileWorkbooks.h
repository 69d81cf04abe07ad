#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Workbooks small on disk whose first sheet makes JSON far larger than they are: the bytes
// of an .xls file laid out as an import expects (headings, two rows of notes, data).

// headings headings of characters Latin letters each (8-bit shared strings) and dimensions
// of rows rows, but no cell below the headings.
std::string LongHeadingsWorkbook(std::size_t headings, std::size_t characters, std::uint32_t rows);

// Under the headings "no" and "c1".."c<columns>", smallRows data rows holding their number,
// then largeRows data rows whose every cell holds one shared text of characters letters.
std::string RepeatedTextWorkbook(std::size_t smallRows, std::size_t largeRows, std::size_t columns,
                                 std::size_t characters);
