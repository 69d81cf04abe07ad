#pragma once

class CRecordReader;
class CTextTable;

// Reads the shared string table: the reader stands on the SST record, whose strings may go
// on in CONTINUE records; they are added to table in order. False when the table is cut
// off inside a string. A table that holds fewer strings than its count says is kept.
bool ReadSharedStrings(CRecordReader& reader, CTextTable& table);
