#include "ui/images/ZRGifWalker.h"

namespace Korvane {

namespace {

constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;

// Fixed parts of the blocks, before their data sub-blocks.
constexpr std::size_t kApplicationHead = 14;
constexpr std::size_t kCommentHead = 2;
constexpr std::size_t kGraphicControlLength = 8;
constexpr std::size_t kPlainTextHead = 15;
constexpr std::size_t kImageDescriptor = 10;

std::size_t ColourTableBytes(std::uint8_t packed) {
    return (packed & 0x80) ? 3u * (std::size_t{2} << (packed & 0x07)) : 0;
}

}  // namespace

bool ZRGifWalker::Open(const std::uint8_t* data, std::size_t size) {
    data_ = nullptr;
    size_ = 0;
    width_ = height_ = 0;
    colourTableSize_ = 0;
    backgroundColour_ = 0xFFFFFFFFu;
    position_ = 0;
    if (!data || size < kHeaderSize || data[0] != 'G' || data[1] != 'I' || data[2] != 'F') {
        return false;
    }
    const std::size_t table = ColourTableBytes(data[10]);
    if (size < kHeaderSize + table) return false;
    data_ = data;
    size_ = size;
    width_ = static_cast<int>(Word(6));
    height_ = static_cast<int>(Word(8));
    colourTableSize_ = table;
    const std::size_t index = data[11];
    if (table && index * 3 + 3 <= table) {
        const std::uint8_t* rgb = data + kHeaderSize + index * 3;
        backgroundColour_ =
            0xFF000000u | (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2];
    }
    position_ = FirstBlock();
    return true;
}

ZRGifBlock ZRGifWalker::BlockKind(std::size_t pos) const {
    if (!data_ || pos >= size_) return ZRGifBlock::Unknown;
    switch (data_[pos]) {
        case kImageSeparator:
            return ZRGifBlock::Image;
        case kTrailer:
            return ZRGifBlock::Trailer;
        case kExtensionIntroducer:
            if (pos + 1 >= size_) return ZRGifBlock::Unknown;
            switch (data_[pos + 1]) {
                case 0xFF:
                    return ZRGifBlock::Application;
                case 0xFE:
                    return ZRGifBlock::Comment;
                case 0xF9:
                    return ZRGifBlock::GraphicControl;
                case 0x01:
                    return ZRGifBlock::PlainText;
                default:
                    return ZRGifBlock::Unknown;
            }
        default:
            return ZRGifBlock::Unknown;
    }
}

std::size_t ZRGifWalker::SubBlocksEnd(std::size_t pos) const {
    while (pos < size_) {
        const std::size_t n = data_[pos];
        pos += 1 + n;
        if (n == 0) return pos;
    }
    return 0;
}

std::size_t ZRGifWalker::BlockLength(std::size_t pos) const {
    std::size_t end = 0;
    switch (BlockKind(pos)) {
        case ZRGifBlock::Application:
            end = pos + kApplicationHead > size_ ? 0 : SubBlocksEnd(pos + kApplicationHead);
            break;
        case ZRGifBlock::Comment:
            end = pos + kCommentHead > size_ ? 0 : SubBlocksEnd(pos + kCommentHead);
            break;
        case ZRGifBlock::PlainText:
            end = pos + kPlainTextHead > size_ ? 0 : SubBlocksEnd(pos + kPlainTextHead);
            break;
        case ZRGifBlock::GraphicControl:
            end = pos + kGraphicControlLength <= size_ ? pos + kGraphicControlLength : 0;
            break;
        case ZRGifBlock::Image: {
            if (pos + kImageDescriptor > size_) return 0;
            // Local colour table, then the minimum code size byte, then the data.
            const std::size_t data = pos + kImageDescriptor + ColourTableBytes(data_[pos + 9]) + 1;
            end = data > size_ ? 0 : SubBlocksEnd(data);
            break;
        }
        case ZRGifBlock::Trailer:
            end = pos + 1;
            break;
        case ZRGifBlock::Unknown:
            return 0;
    }
    return end ? end - pos : 0;
}

bool ZRGifWalker::NextFrame(ZRGifFrameSpan& frame) {
    if (!data_) return false;
    std::size_t pos = position_;
    ZRGifFrameSpan found;
    bool haveControl = false;
    for (;;) {
        const ZRGifBlock kind = BlockKind(pos);
        if (kind == ZRGifBlock::Unknown || kind == ZRGifBlock::Trailer) return false;
        const std::size_t length = BlockLength(pos);
        if (length == 0) return false;
        if (kind == ZRGifBlock::GraphicControl) {
            // A second control extension before any image starts the frame anew.
            haveControl = true;
            found = ZRGifFrameSpan{};
            found.begin = pos;
            found.disposal = (data_[pos + 3] >> 2) & 0x07;
            found.delay = static_cast<int>(Word(pos + 4));
        } else if (kind == ZRGifBlock::Image) {
            if (!haveControl) found.begin = pos;
            found.left = static_cast<int>(Word(pos + 1));
            found.top = static_cast<int>(Word(pos + 3));
            found.width = static_cast<int>(Word(pos + 5));
            found.height = static_cast<int>(Word(pos + 7));
            found.end = pos + length;
            break;
        } else if (kind == ZRGifBlock::PlainText && haveControl) {
            found.end = pos + length;
            break;
        }
        pos += length;
    }
    position_ = found.end;
    frame = found;
    return true;
}

std::vector<ZRGifFrameSpan> ZRGifWalker::Frames() {
    std::vector<ZRGifFrameSpan> frames;
    Restart();
    ZRGifFrameSpan frame;
    while (NextFrame(frame)) frames.push_back(frame);
    return frames;
}

std::vector<std::uint8_t> ZRGifWalker::ExtractFrame(const ZRGifFrameSpan& frame) const {
    std::vector<std::uint8_t> out;
    if (!data_ || frame.begin < FirstBlock() || frame.end > size_ || frame.end <= frame.begin) {
        return out;
    }
    out.reserve(FirstBlock() + (frame.end - frame.begin) + 1);
    out.insert(out.end(), data_, data_ + FirstBlock());
    out.insert(out.end(), data_ + frame.begin, data_ + frame.end);
    out.push_back(kTrailer);
    return out;
}

}  // namespace Korvane
