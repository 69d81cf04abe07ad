/*
 * Finds the parts that a package part points to. ReadRelationships derives the name of the
 * relationships entry from the source part and streams that entry through the XML reader; the
 * handler appends to the caller's vector, with ResolvePartName turning each target into a part
 * name. A missing entry gives an empty list, while one that cannot be opened or parsed is an
 * error.
 */
#include "services/workbook/PackageParts.h"

#include "services/workbook/XmlReader.h"
#include "services/workbook/ZipPackage.h"

namespace {

// Keeps only a view of the source name and a reference to the output, so both must outlive it.
class CRelationshipsHandler : public CXmlHandler {
public:
    CRelationshipsHandler(std::string_view sourcePart, std::vector<PackageRelationship>& out)
        : m_source(sourcePart), m_out(out)
    {
    }

    void StartElement(std::string_view name, const char** attributes) override
    {
        if (name != "Relationship")
            return;
        const char* id = FindAttribute(attributes, "Id");
        const char* type = FindAttribute(attributes, "Type");
        const char* target = FindAttribute(attributes, "Target");
        const char* mode = FindAttribute(attributes, "TargetMode");
        // An incomplete or external relationship is passed over, and so is a target that does not
        // resolve; neither makes the reading fail.
        if (!id || !type || !target || (mode && std::string_view(mode) == "External"))
            return;
        if (auto part = ResolvePartName(m_source, target))
            m_out.push_back({id, type, std::move(*part)});
    }
    void EndElement(std::string_view) override {}
    void Characters(std::string_view) override {}

private:
    std::string_view m_source;
    std::vector<PackageRelationship>& m_out;
};

} // namespace

// Works on a stack of segments: the source's folder first, unless the target is absolute, then the
// target's own. "xl/worksheets/sheet1.xml" with "../media/a.png" starts as xl, worksheets; ".."
// pops worksheets, and the result is "xl/media/a.png".
std::optional<std::string> ResolvePartName(std::string_view sourcePart, std::string_view target)
{
    if (target.empty() || target.find("://") != std::string_view::npos)
        return std::nullopt;
    std::vector<std::string> segments;
    std::string_view rest = target;
    if (rest.front() == '/') {
        rest.remove_prefix(1);
    } else {
        // Relative to the folder that holds the source part.
        std::string_view folder = sourcePart.substr(0, sourcePart.rfind('/') == std::string_view::npos
                                                           ? 0
                                                           : sourcePart.rfind('/'));
        while (!folder.empty()) {
            const std::size_t slash = folder.find('/');
            segments.emplace_back(folder.substr(0, slash));
            folder = slash == std::string_view::npos ? std::string_view{} : folder.substr(slash + 1);
        }
    }
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        // Empty segments come from doubled or trailing slashes.
        if (segment.empty() || segment == ".")
            continue;
        if (segment == "..") {
            if (segments.empty())
                return std::nullopt;
            segments.pop_back();
            continue;
        }
        segments.emplace_back(segment);
    }
    // A target such as "/" ends at the root itself, which names no part.
    if (segments.empty())
        return std::nullopt;
    std::string part;
    for (const std::string& segment : segments)
        part += (part.empty() ? "" : "/") + segment;
    return part;
}

// The result is a view into type and lives no longer than its text; a type without a slash is
// returned whole.
std::string_view RelationshipKind(std::string_view type)
{
    const std::size_t slash = type.rfind('/');
    return slash == std::string_view::npos ? type : type.substr(slash + 1);
}

std::optional<std::vector<PackageRelationship>> ReadRelationships(CZipPackage& package, std::string_view sourcePart,
                                                                  std::string& error)
{
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and an empty source part gives
    // "_rels/.rels", the package's own relationships.
    const std::size_t slash = sourcePart.rfind('/');
    const std::string folder(slash == std::string_view::npos ? std::string_view{} : sourcePart.substr(0, slash + 1));
    const std::string name(slash == std::string_view::npos ? sourcePart : sourcePart.substr(slash + 1));
    std::vector<PackageRelationship> relationships;
    const auto index = package.Find(folder + "_rels/" + name + ".rels");
    if (!index)
        return relationships;
    CZipEntryReader entry;
    if (!entry.Open(package, *index)) {
        error = entry.Error();
        return std::nullopt;
    }
    CRelationshipsHandler handler(sourcePart, relationships);
    CXmlReader reader(handler);
    if (!reader.ReadAll(entry)) {
        error = "the relationships of " + std::string(sourcePart.empty() ? "the package" : sourcePart)
            + " cannot be read: " + reader.Error();
        return std::nullopt;
    }
    return relationships;
}
