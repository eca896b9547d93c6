// Icon files (.ico): the entry closest to a wanted size, decoded into a
// premultiplied 32-bit bitmap with its transparency (alpha channel or the
// AND mask). Used when an image string falls back to loading an icon.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gui/Draw.h"
#include "ui/images/ZRResourceManager.h"

namespace Korvane {

// Decodes the entry nearest to size (size 0: the largest). Null when the
// bytes are no icon or the entry is of a kind not supported (PNG entries and
// 24- and 32-bit bitmap entries are). Never reads outside the bytes.
std::unique_ptr<platform::Bitmap> DecodeIconFile(const std::uint8_t* data, std::size_t length,
                                                 int size);

// The icon named by an image string's slot as a record of size x size
// (size 0: the entry's own size), registered in the image caches: a file by
// its name, a resource (resType not empty: resource "ICON" with that id) by
// its id. Null when it cannot be loaded.
ZRImagePtr LoadIconImage(const std::wstring& name, const std::wstring& resType, int size);

}  // namespace Korvane
