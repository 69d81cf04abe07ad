#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

#include <string>

// The menu icons' cache: files in "ico" below the working folder, named after the last
// part of their addresses. Names and addresses are UTF-8.
namespace IconCache {

// The part of address after its last "/" (all of it when there is none).
std::string FileName(const std::string& address);
// Whether name may stand in a cache path: it holds no "\" or ":" and names no folder
// (empty, "." or "..").
bool IsUsableName(const std::string& name);
// "ico/s_<name>" for a menu icon, "ico/<name>" for a toolbar icon.
QString MenuIconPath(const std::string& name);
QString ToolBarIconPath(const std::string& name);
// The file's bytes path for the HTTP client.
std::string NativePath(const QString& path);

// The picture in the file, in any format the image readers know; one with an alpha
// channel premultiplied (each colour becomes colour × alpha / 255, rounded down).
// Null when there is no readable picture.
QImage LoadBitmap(const QString& path);

// How a menu entry shows its bitmap: the top-left 16×16 pixels, unscaled, black
// transparent.
QIcon MenuImage(const QImage& bitmap);
// How a toolbar button shows its bitmap: the top-left 32×32 pixels, unscaled; a square
// bitmap larger than that whole, drawn down to the button's size in device pixels.
QIcon ToolBarImage(const QImage& bitmap);

} // namespace IconCache
