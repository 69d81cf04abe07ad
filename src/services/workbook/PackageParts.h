#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CZipPackage;

// A relationship of a package part: its id, its type (a URI; only its last segment is
// compared, as transitional and strict files name the same types under different roots)
// and the part it points to, as a part name inside the package.
struct PackageRelationship {
    std::string id;
    std::string type;
    std::string target;
};

// The part name that a relationship's target names, relative to the part whose
// relationships hold it ("xl/workbook.xml" with "worksheets/sheet1.xml" gives
// "xl/worksheets/sheet1.xml"; a target that starts with "/" is from the package's root).
// Nothing for an external target or one that leaves the package.
std::optional<std::string> ResolvePartName(std::string_view sourcePart, std::string_view target);

// The last segment of a relationship type: "officeDocument", "worksheet", "sharedStrings".
std::string_view RelationshipKind(std::string_view type);

// The relationships of a part, read from its relationships part ("_rels/NAME.rels" beside
// it). Empty when it has none; nothing, with error set, when they cannot be read.
std::optional<std::vector<PackageRelationship>> ReadRelationships(CZipPackage& package, std::string_view sourcePart,
                                                                  std::string& error);
