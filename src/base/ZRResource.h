// Resources embedded into the program at build time (layouts, page templates,
// images, strings), looked up by type and numeric id or name.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace Korvane {

// One embedded file. Written by the build (tomel_embed_resources); the data
// is followed by one NUL byte that is not counted in its size.
struct ZRResourceEntry {
    const char* type;  // e.g. "XML", "HTML", "PNG", "GIF", "ICON", "STRINGS"
    unsigned id;       // numeric id, 0 when the entry has a name
    const char* name;  // name, or null when the entry has an id
    const unsigned char* begin;
    const unsigned char* end;
};

// Adds a program's table of embedded files; called during static
// initialisation by generated code.
void RegisterResources(const ZRResourceEntry* entries, std::size_t count);

// The bytes of a resource; type names compare without case. Empty when the
// program carries no such resource.
std::optional<std::string_view> FindResourceData(std::string_view type, unsigned id);
std::optional<std::string_view> FindResourceData(std::string_view type, std::string_view name);

}  // namespace Korvane
