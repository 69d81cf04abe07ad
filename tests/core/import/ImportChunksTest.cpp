/*
 * Checks how the rows of a sheet are cut into upload chunks. Rows count from zero and the first
 * three hold no data, so chunks start at row 3. The count is the data rows divided by the chunk
 * size, rounded down, plus one, which makes the last chunk empty when the division comes out even.
 * A sheet without data rows has no chunks.
 */
#include "services/import/ImportChunks.h"

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

namespace {

using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;

struct ChunkCase {
    const char* name;
    std::size_t sheetRows;
    int rowsPerChunk;
    Ranges chunks; // sheet rows [first, end) of each chunk
};

void PrintTo(const ChunkCase& c, std::ostream* out) { *out << c.name; }

class ImportChunksTest : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(ImportChunksTest, CutsTheDataRowsAsTheServerExpects)
{
    const ChunkCase& c = GetParam();
    const CImportChunks chunks(c.sheetRows, c.rowsPerChunk);
    Ranges got;
    for (std::size_t k = 0; k < chunks.Count(); ++k)
        got.emplace_back(chunks.Chunk(k).first, chunks.Chunk(k).end);
    EXPECT_EQ(got, c.chunks);
}

// With 15 sheet rows by five there are 12 data rows, so 12 / 5 + 1 = 3 chunks, the last holding
// rows 13 and 14. The largest int as chunk size must not overflow: the end is capped at the
// sheet's row count. Tests are named by index because the case names hold blanks, which the test
// library does not accept.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportChunksTest,
    ::testing::Values(
        ChunkCase{"ten rows by five end with an empty chunk", 13, 5, {{3, 8}, {8, 13}, {13, 13}}},
        ChunkCase{"twelve rows by five end with the two left", 15, 5, {{3, 8}, {8, 13}, {13, 15}}},
        ChunkCase{"fewer rows than a chunk holds", 6, 5, {{3, 6}}},
        ChunkCase{"one row by one", 4, 1, {{3, 4}, {4, 4}}},
        ChunkCase{"three rows hold no data", 3, 5, {}},
        ChunkCase{"an empty sheet", 0, 5, {}},
        ChunkCase{"zero rows per chunk is one", 6, 0, {{3, 4}, {4, 5}, {5, 6}, {6, 6}}},
        ChunkCase{"negative rows per chunk is one", 5, -7, {{3, 4}, {4, 5}, {5, 5}}},
        ChunkCase{"the largest count the page can give", 65536, 2147483647, {{3, 65536}}}),
    [](const ::testing::TestParamInfo<ChunkCase>& info) { return "case" + std::to_string(info.index); });

TEST(ImportChunks, EveryDataRowOfAFullSheetIsSentOnceInOrder)
{
    for (const int rowsPerChunk : {1, 7, 1000, 65533}) {
        const CImportChunks chunks(65536, rowsPerChunk);
        std::size_t next = CImportChunks::kFirstDataRow;
        for (std::size_t k = 0; k < chunks.Count(); ++k) {
            // Starting each chunk where the one before ended rules out both gaps and overlaps.
            ASSERT_EQ(chunks.Chunk(k).first, next) << rowsPerChunk << " per chunk, chunk " << k;
            ASSERT_LE(chunks.Chunk(k).end - chunks.Chunk(k).first, static_cast<std::size_t>(rowsPerChunk));
            next = chunks.Chunk(k).end;
        }
        EXPECT_EQ(next, 65536u) << rowsPerChunk << " per chunk";
        // For 7 per chunk this is 65533 / 7 + 1 = 9362, the last one holding six rows.
        EXPECT_EQ(chunks.Count(), 65533u / rowsPerChunk + 1);
    }
}

} // namespace
