#pragma once

// The process's standard output as the program writes it.
namespace StandardOutput {

// Bytes reach standard output unchanged: on Windows a line feed is otherwise written as
// carriage return and line feed.
void UseBinaryMode();

} // namespace StandardOutput
