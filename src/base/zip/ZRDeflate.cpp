#include "base/zip/ZRDeflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace Korvane {

namespace {

// Window and matching.
constexpr unsigned kWindowSize = 32768;
constexpr unsigned kWindowMask = kWindowSize - 1;
constexpr unsigned kMinMatch = 3;
constexpr unsigned kMaxMatch = 258;
constexpr unsigned kMinLookahead = kMaxMatch + kMinMatch + 1;  // 262
constexpr unsigned kMaxDist = kWindowSize - kMinLookahead;     // 32506
constexpr unsigned kHashSize = 1u << 15;
constexpr unsigned kHashMask = kHashSize - 1;
constexpr unsigned kHashShift = 5;
constexpr unsigned kNil = 0;

// Level 8.
constexpr unsigned kGoodLength = 32;
constexpr unsigned kLazyLimit = 128;
constexpr unsigned kNiceLength = 258;
constexpr unsigned kChainLimit = 1024;
constexpr unsigned kTooFar = 4096;

// Blocks and codes.
constexpr unsigned kLitBufSize = 32768;
constexpr unsigned kDistBufSize = 32768;
constexpr std::size_t kOutBufSize = 16384;
constexpr int kMaxBits = 15;
constexpr int kMaxBlBits = 7;
constexpr int kLengthCodes = 29;
constexpr int kLiterals = 256;
constexpr int kEndBlock = 256;
constexpr int kLCodes = kLiterals + 1 + kLengthCodes;  // 286
constexpr int kDCodes = 30;
constexpr int kBlCodes = 19;
constexpr int kHeapSize = 2 * kLCodes + 1;
constexpr int kRep3To6 = 16;
constexpr int kRepZero3To10 = 17;
constexpr int kRepZero11To138 = 18;
constexpr int kStoredBlock = 0;
constexpr int kFixedBlock = 1;
constexpr int kDynamicBlock = 2;

constexpr std::array<int, kLengthCodes> kExtraLengthBits = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, kDCodes> kExtraDistBits = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                     4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                     9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::array<int, kBlCodes> kExtraBlBits = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                    0, 0, 0, 0, 0, 0, 2, 3, 7};
constexpr std::array<uint8_t, kBlCodes> kBlOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                    11, 4,  12, 3, 13, 2, 14, 1, 15};

struct TreeNode {
    uint32_t freq = 0;
    uint16_t code = 0;
    uint16_t len = 0;
    uint16_t dad = 0;
};

unsigned ReverseBits(unsigned code, int len) {
    unsigned res = 0;
    do {
        res |= code & 1;
        code >>= 1;
        res <<= 1;
    } while (--len > 0);
    return res >> 1;
}

// Canonical codes from the code lengths. False when the lengths do not make
// a complete prefix code.
bool MakeCodes(TreeNode* tree, int maxCode, const uint16_t* blCount) {
    uint16_t nextCode[kMaxBits + 1];
    unsigned code = 0;
    for (int bits = 1; bits <= kMaxBits; ++bits) {
        code = (code + blCount[bits - 1]) << 1;
        nextCode[bits] = static_cast<uint16_t>(code);
    }
    if (code + blCount[kMaxBits] - 1 != (1u << kMaxBits) - 1) return false;
    for (int n = 0; n <= maxCode; ++n) {
        int len = tree[n].len;
        if (len == 0) continue;
        tree[n].code = static_cast<uint16_t>(ReverseBits(nextCode[len]++, len));
    }
    return true;
}

// Tables shared by every compressor, built once.
struct StaticTables {
    std::array<TreeNode, kLCodes + 2> literalTree{};
    std::array<TreeNode, kDCodes> distTree{};
    std::array<uint8_t, 256> lengthCode{};  // match length - 3 -> length code
    std::array<int, kLengthCodes> baseLength{};
    std::array<uint8_t, 512> distCode{};  // see DistCode
    std::array<int, kDCodes> baseDist{};

    StaticTables() {
        int length = 0;
        int code = 0;
        for (code = 0; code < kLengthCodes - 1; ++code) {
            baseLength[code] = length;
            for (int n = 0; n < (1 << kExtraLengthBits[code]); ++n) {
                lengthCode[length++] = static_cast<uint8_t>(code);
            }
        }
        // Length 258 has a code of its own; it replaces the last entry.
        lengthCode[length - 1] = static_cast<uint8_t>(code);
        int dist = 0;
        for (code = 0; code < 16; ++code) {
            baseDist[code] = dist;
            for (int n = 0; n < (1 << kExtraDistBits[code]); ++n) {
                distCode[dist++] = static_cast<uint8_t>(code);
            }
        }
        dist >>= 7;
        for (; code < kDCodes; ++code) {
            baseDist[code] = dist << 7;
            for (int n = 0; n < (1 << (kExtraDistBits[code] - 7)); ++n) {
                distCode[256 + dist++] = static_cast<uint8_t>(code);
            }
        }
        uint16_t blCount[kMaxBits + 1] = {};
        int n = 0;
        while (n <= 143) literalTree[n++].len = 8, blCount[8]++;
        while (n <= 255) literalTree[n++].len = 9, blCount[9]++;
        while (n <= 279) literalTree[n++].len = 7, blCount[7]++;
        while (n <= 287) literalTree[n++].len = 8, blCount[8]++;
        MakeCodes(literalTree.data(), kLCodes + 1, blCount);
        for (n = 0; n < kDCodes; ++n) {
            distTree[n].len = 5;
            distTree[n].code = static_cast<uint16_t>(ReverseBits(static_cast<unsigned>(n), 5));
        }
    }

    // Distance code of a distance - 1.
    int DistCode(unsigned dist) const {
        return dist < 256 ? distCode[dist] : distCode[256 + (dist >> 7)];
    }
};

const StaticTables& Static() {
    static const StaticTables tables;
    return tables;
}

struct TreeDesc {
    TreeNode* dyn;
    const TreeNode* stat;  // null for the code-length tree
    const int* extraBits;
    int extraBase;
    int elems;
    int maxLength;
    int maxCode;
};

}  // namespace

struct ZRDeflater::State {
    // Input window: two halves, the upper one slides down when full. Near
    // the end of the input the match search may look up to one match length
    // past the data; the slack keeps that inside the buffer.
    std::array<uint8_t, 2 * kWindowSize + kMaxMatch + 8> window{};
    std::array<uint16_t, kWindowSize> prev{};
    std::array<uint16_t, kHashSize> head{};
    unsigned insHash = 0;
    unsigned strStart = 0;
    long blockStart = 0;
    unsigned lookahead = 0;
    unsigned matchStart = 0;
    unsigned prevLength = 0;
    bool endOfInput = false;

    // Symbols of the current block: the literal or length - 3, and the
    // distance (0 for a literal).
    std::array<uint8_t, kLitBufSize> litBuf{};
    std::array<uint16_t, kLitBufSize> distBuf{};
    unsigned lastLit = 0;
    unsigned lastDist = 0;

    std::array<TreeNode, kHeapSize> dynLiteral{};
    std::array<TreeNode, 2 * kDCodes + 1> dynDist{};
    std::array<TreeNode, 2 * kBlCodes + 1> blTree{};
    TreeDesc literalDesc{};
    TreeDesc distDesc{};
    TreeDesc blDesc{};
    std::array<uint16_t, kMaxBits + 1> blCount{};
    std::array<int, kHeapSize> heap{};
    int heapLen = 0;
    int heapMax = 0;
    std::array<uint8_t, kHeapSize> depth{};
    uint64_t optLen = 0;
    uint64_t staticLen = 0;
    uint64_t compressedLen = 0;  // bits, as planned
    uint64_t bitsSent = 0;       // bits, as written

    // Output: a 16-bit accumulator and the 16 KiB buffer.
    unsigned biBuf = 0;
    int biValid = 0;
    std::array<uint8_t, kOutBufSize> outBuf{};
    std::size_t outCount = 0;
    uint64_t totalOut = 0;

    const ReadFunction* read = nullptr;
    const WriteFunction* write = nullptr;
    bool failed = false;
    std::string error;

    void Fail(const char* message) {
        if (!failed) error = message;
        failed = true;
    }

    // ---- output ----
    void FlushOutput() {
        if (outCount == 0 || failed) {
            outCount = 0;
            return;
        }
        if (!(*write)(outBuf.data(), outCount)) Fail("writing the compressed data failed");
        totalOut += outCount;
        outCount = 0;
    }
    void PutByte(unsigned b) {
        outBuf[outCount++] = static_cast<uint8_t>(b);
        if (outCount == outBuf.size()) FlushOutput();
    }
    void PutShort(unsigned w) {
        PutByte(w & 0xFF);
        PutByte((w >> 8) & 0xFF);
    }
    void SendBits(unsigned value, int length) {
        bitsSent += static_cast<uint64_t>(length);
        if (biValid > 16 - length) {
            biBuf |= (value << biValid) & 0xFFFF;
            PutShort(biBuf);
            biBuf = (value >> (16 - biValid)) & 0xFFFF;
            biValid += length - 16;
        } else {
            biBuf |= value << biValid;
            biValid += length;
        }
    }
    void SendCode(int c, const TreeNode* tree) { SendBits(tree[c].code, tree[c].len); }
    void WindUp() {
        if (biValid > 8) {
            PutShort(biBuf);
        } else if (biValid > 0) {
            PutByte(biBuf);
        }
        biBuf = 0;
        biValid = 0;
        bitsSent = (bitsSent + 7) & ~uint64_t(7);
    }
    void CopyBlock(const uint8_t* buf, unsigned len) {
        WindUp();
        PutShort(len);
        PutShort(~len & 0xFFFF);
        bitsSent += 2 * 16;
        for (unsigned i = 0; i < len; ++i) PutByte(buf[i]);
        bitsSent += uint64_t(len) * 8;
    }

    // ---- trees ----
    void InitBlock() {
        for (int n = 0; n < kLCodes; ++n) dynLiteral[n].freq = 0;
        for (int n = 0; n < kDCodes; ++n) dynDist[n].freq = 0;
        for (int n = 0; n < kBlCodes; ++n) blTree[n].freq = 0;
        dynLiteral[kEndBlock].freq = 1;
        optLen = staticLen = 0;
        lastLit = lastDist = 0;
    }

    bool Smaller(const TreeNode* tree, int n, int m) const {
        return tree[n].freq < tree[m].freq ||
               (tree[n].freq == tree[m].freq && depth[n] <= depth[m]);
    }

    void DownHeap(const TreeNode* tree, int k) {
        int v = heap[k];
        int j = k << 1;
        while (j <= heapLen) {
            if (j < heapLen && Smaller(tree, heap[j + 1], heap[j])) ++j;
            if (Smaller(tree, v, heap[j])) break;
            heap[k] = heap[j];
            k = j;
            j <<= 1;
        }
        heap[k] = v;
    }

    // Bit lengths from the built tree, limited to the descriptor's maximum;
    // adds the block's cost to optLen and staticLen.
    void MakeBitLengths(TreeDesc& desc) {
        TreeNode* tree = desc.dyn;
        const int maxCode = desc.maxCode;
        const int maxLength = desc.maxLength;
        int overflow = 0;
        for (int bits = 0; bits <= kMaxBits; ++bits) blCount[bits] = 0;
        tree[heap[heapMax]].len = 0;  // the root
        int h;
        for (h = heapMax + 1; h < kHeapSize; ++h) {
            int n = heap[h];
            int bits = tree[tree[n].dad].len + 1;
            if (bits > maxLength) bits = maxLength, ++overflow;
            tree[n].len = static_cast<uint16_t>(bits);
            if (n > maxCode) continue;  // not a leaf
            blCount[bits]++;
            int xbits = n >= desc.extraBase ? desc.extraBits[n - desc.extraBase] : 0;
            uint64_t f = tree[n].freq;
            optLen += f * static_cast<uint64_t>(bits + xbits);
            if (desc.stat) staticLen += f * static_cast<uint64_t>(desc.stat[n].len + xbits);
        }
        if (overflow == 0) return;
        // Move leaves up from the deepest level until the lengths fit.
        do {
            int bits = maxLength - 1;
            while (blCount[bits] == 0) --bits;
            blCount[bits]--;
            blCount[bits + 1] += 2;
            blCount[maxLength]--;
            overflow -= 2;
        } while (overflow > 0);
        // Reassign the lengths in order of frequency (the heap's order).
        h = kHeapSize;
        for (int bits = maxLength; bits != 0; --bits) {
            int n = blCount[bits];
            while (n != 0) {
                int m = heap[--h];
                if (m > maxCode) continue;
                if (tree[m].len != bits) {
                    optLen += (static_cast<int64_t>(bits) - tree[m].len) *
                              static_cast<int64_t>(tree[m].freq);
                    tree[m].len = static_cast<uint16_t>(bits);
                }
                --n;
            }
        }
    }

    void BuildTree(TreeDesc& desc) {
        TreeNode* tree = desc.dyn;
        const TreeNode* stat = desc.stat;
        const int elems = desc.elems;
        int maxCode = -1;
        heapLen = 0;
        heapMax = kHeapSize;
        for (int n = 0; n < elems; ++n) {
            if (tree[n].freq != 0) {
                heap[++heapLen] = maxCode = n;
                depth[n] = 0;
            } else {
                tree[n].len = 0;
            }
        }
        // At least two codes, so that the code is complete.
        while (heapLen < 2) {
            int node = heap[++heapLen] = (maxCode < 2 ? ++maxCode : 0);
            tree[node].freq = 1;
            depth[node] = 0;
            optLen--;
            if (stat) staticLen -= stat[node].len;
        }
        desc.maxCode = maxCode;
        for (int n = heapLen / 2; n >= 1; --n) DownHeap(tree, n);
        int node = elems;
        do {
            int n = heap[1];
            heap[1] = heap[heapLen--];
            DownHeap(tree, 1);
            int m = heap[1];
            heap[--heapMax] = n;
            heap[--heapMax] = m;
            tree[node].freq = tree[n].freq + tree[m].freq;
            depth[node] = static_cast<uint8_t>(std::max(depth[n], depth[m]) + 1);
            tree[n].dad = tree[m].dad = static_cast<uint16_t>(node);
            heap[1] = node++;
            DownHeap(tree, 1);
        } while (heapLen >= 2);
        heap[--heapMax] = heap[1];
        MakeBitLengths(desc);
        if (!MakeCodes(tree, maxCode, blCount.data())) Fail("wrong code count");
    }

    // Walks the code lengths of a tree in run-length form and calls
    // `emit(lengthCode, repeatCount)` for each item: a plain length (count 1)
    // or one of the repeat codes with its count.
    template <typename Emit>
    void WalkLengths(const TreeNode* tree, int maxCode, Emit emit) {
        int prevLen = -1;
        int nextLen = tree[0].len;
        int count = 0;
        int maxCount = 7;
        int minCount = 4;
        if (nextLen == 0) maxCount = 138, minCount = 3;
        for (int n = 0; n <= maxCode; ++n) {
            int curLen = nextLen;
            nextLen = n + 1 <= maxCode ? tree[n + 1].len : 0xFFFF;  // guard past the last code
            if (++count < maxCount && curLen == nextLen) continue;
            if (count < minCount) {
                for (int i = 0; i < count; ++i) emit(curLen, 1);
            } else if (curLen != 0) {
                if (curLen != prevLen) {
                    emit(curLen, 1);
                    --count;
                }
                emit(kRep3To6, count);
            } else if (count <= 10) {
                emit(kRepZero3To10, count);
            } else {
                emit(kRepZero11To138, count);
            }
            count = 0;
            prevLen = curLen;
            if (nextLen == 0) {
                maxCount = 138, minCount = 3;
            } else if (curLen == nextLen) {
                maxCount = 6, minCount = 3;
            } else {
                maxCount = 7, minCount = 4;
            }
        }
    }

    // Builds the code-length tree; returns the index in kBlOrder of the last
    // length to send.
    int BuildBlTree() {
        auto count = [this](int code, int) { blTree[code].freq++; };
        WalkLengths(dynLiteral.data(), literalDesc.maxCode, count);
        WalkLengths(dynDist.data(), distDesc.maxCode, count);
        BuildTree(blDesc);
        int maxIndex;
        for (maxIndex = kBlCodes - 1; maxIndex >= 3; --maxIndex) {
            if (blTree[kBlOrder[maxIndex]].len != 0) break;
        }
        optLen += 3 * (static_cast<uint64_t>(maxIndex) + 1) + 5 + 5 + 4;
        return maxIndex;
    }

    void SendTree(const TreeNode* tree, int maxCode) {
        WalkLengths(tree, maxCode, [this](int code, int count) {
            SendCode(code, blTree.data());
            if (code == kRep3To6) {
                SendBits(static_cast<unsigned>(count - 3), 2);
            } else if (code == kRepZero3To10) {
                SendBits(static_cast<unsigned>(count - 3), 3);
            } else if (code == kRepZero11To138) {
                SendBits(static_cast<unsigned>(count - 11), 7);
            }
        });
    }

    void SendAllTrees(int lcodes, int dcodes, int blcodes) {
        SendBits(static_cast<unsigned>(lcodes - 257), 5);
        SendBits(static_cast<unsigned>(dcodes - 1), 5);
        SendBits(static_cast<unsigned>(blcodes - 4), 4);
        for (int rank = 0; rank < blcodes; ++rank) SendBits(blTree[kBlOrder[rank]].len, 3);
        SendTree(dynLiteral.data(), lcodes - 1);
        SendTree(dynDist.data(), dcodes - 1);
    }

    void CompressBlock(const TreeNode* ltree, const TreeNode* dtree) {
        const StaticTables& st = Static();
        for (unsigned i = 0; i < lastLit; ++i) {
            unsigned lc = litBuf[i];
            unsigned dist = distBuf[i];
            if (dist == 0) {
                SendCode(static_cast<int>(lc), ltree);
                continue;
            }
            int code = st.lengthCode[lc];
            SendCode(code + kLiterals + 1, ltree);
            int extra = kExtraLengthBits[code];
            if (extra != 0) SendBits(lc - static_cast<unsigned>(st.baseLength[code]), extra);
            --dist;
            code = st.DistCode(dist);
            SendCode(code, dtree);
            extra = kExtraDistBits[code];
            if (extra != 0) SendBits(dist - static_cast<unsigned>(st.baseDist[code]), extra);
        }
        SendCode(kEndBlock, ltree);
    }

    // Records a literal (dist 0) or a match (lc = length - 3). True when the
    // block should end here.
    bool Tally(unsigned dist, unsigned lc) {
        const StaticTables& st = Static();
        litBuf[lastLit] = static_cast<uint8_t>(lc);
        distBuf[lastLit] = static_cast<uint16_t>(dist);
        ++lastLit;
        if (dist == 0) {
            dynLiteral[lc].freq++;
        } else {
            if (dist > kMaxDist || lc > kMaxMatch - kMinMatch) {
                Fail("match longer or farther than allowed");
            }
            --dist;
            dynLiteral[st.lengthCode[lc] + kLiterals + 1].freq++;
            dynDist[st.DistCode(dist)].freq++;
            ++lastDist;
        }
        if ((lastLit & 0xFFF) == 0) {
            // Cut early when the block already compresses well.
            uint64_t outLength = uint64_t(lastLit) * 8;
            uint64_t inLength = static_cast<uint64_t>(static_cast<long>(strStart) - blockStart);
            for (int d = 0; d < kDCodes; ++d) {
                outLength += uint64_t(dynDist[d].freq) * (5 + kExtraDistBits[d]);
            }
            outLength >>= 3;
            if (lastDist < lastLit / 2 && outLength < inLength / 2) return true;
        }
        return lastLit == kLitBufSize - 1 || lastDist == kDistBufSize;
    }

    void FlushBlock(bool last) {
        const uint8_t* buf = blockStart >= 0 ? window.data() + blockStart : nullptr;
        uint64_t storedLen = static_cast<uint64_t>(static_cast<long>(strStart) - blockStart);
        BuildTree(literalDesc);
        BuildTree(distDesc);
        int maxBlIndex = BuildBlTree();
        uint64_t optLenB = (optLen + 3 + 7) >> 3;
        uint64_t staticLenB = (staticLen + 3 + 7) >> 3;
        if (staticLenB <= optLenB) optLenB = staticLenB;
        const unsigned eof = last ? 1 : 0;
        if (storedLen + 4 <= optLenB && buf != nullptr && storedLen <= 0xFFFF) {
            SendBits((kStoredBlock << 1) + eof, 3);
            compressedLen = (compressedLen + 3 + 7) & ~uint64_t(7);
            compressedLen += (storedLen + 4) << 3;
            CopyBlock(buf, static_cast<unsigned>(storedLen));
        } else if (staticLenB == optLenB) {
            SendBits((kFixedBlock << 1) + eof, 3);
            CompressBlock(Static().literalTree.data(), Static().distTree.data());
            compressedLen += 3 + staticLen;
        } else {
            SendBits((kDynamicBlock << 1) + eof, 3);
            SendAllTrees(literalDesc.maxCode + 1, distDesc.maxCode + 1, maxBlIndex + 1);
            CompressBlock(dynLiteral.data(), dynDist.data());
            compressedLen += 3 + optLen;
        }
        if (compressedLen != bitsSent) Fail("compressed size does not add up");
        InitBlock();
        if (last) {
            WindUp();
            compressedLen = (compressedLen + 7) & ~uint64_t(7);
        }
    }

    // ---- matching ----
    void UpdateHash(unsigned c) { insHash = ((insHash << kHashShift) ^ c) & kHashMask; }
    unsigned InsertString(unsigned pos) {
        UpdateHash(window[pos + kMinMatch - 1]);
        unsigned matchHead = head[insHash];
        prev[pos & kWindowMask] = static_cast<uint16_t>(matchHead);
        head[insHash] = static_cast<uint16_t>(pos);
        return matchHead;
    }

    unsigned LongestMatch(unsigned curMatch) {
        unsigned chainLength = kChainLimit;
        const uint8_t* scan = window.data() + strStart;
        unsigned bestLen = prevLength;
        const unsigned limit = strStart > kMaxDist ? strStart - kMaxDist : kNil;
        uint8_t scanEnd1 = scan[bestLen - 1];
        uint8_t scanEnd = scan[bestLen];
        if (prevLength >= kGoodLength) chainLength >>= 2;
        do {
            const uint8_t* match = window.data() + curMatch;
            // Last two bytes of the best length and the first two first.
            if (match[bestLen] != scanEnd || match[bestLen - 1] != scanEnd1 ||
                match[0] != scan[0] || match[1] != scan[1]) {
                continue;
            }
            unsigned len = 2;
            if constexpr (std::endian::native == std::endian::little) {
                while (len < kMaxMatch) {
                    uint64_t a;
                    uint64_t b;
                    std::memcpy(&a, scan + len, 8);
                    std::memcpy(&b, match + len, 8);
                    uint64_t x = a ^ b;
                    if (x != 0) {
                        len += static_cast<unsigned>(std::countr_zero(x)) / 8;
                        break;
                    }
                    len += 8;
                }
                len = std::min(len, kMaxMatch);
            } else {
                while (len < kMaxMatch && scan[len] == match[len]) ++len;
            }
            if (len > bestLen) {
                matchStart = curMatch;
                bestLen = len;
                if (len >= kNiceLength) break;
                scanEnd1 = scan[bestLen - 1];
                scanEnd = scan[bestLen];
            }
        } while ((curMatch = prev[curMatch & kWindowMask]) > limit && --chainLength != 0);
        return bestLen;
    }

    void FillWindow() {
        unsigned more = 2 * kWindowSize - lookahead - strStart;
        if (strStart >= kWindowSize + kMaxDist) {
            std::memcpy(window.data(), window.data() + kWindowSize, kWindowSize);
            matchStart -= kWindowSize;
            strStart -= kWindowSize;
            blockStart -= static_cast<long>(kWindowSize);
            for (auto& h : head) {
                h = static_cast<uint16_t>(h >= kWindowSize ? h - kWindowSize : kNil);
            }
            for (auto& p : prev) {
                p = static_cast<uint16_t>(p >= kWindowSize ? p - kWindowSize : kNil);
            }
            more += kWindowSize;
        }
        if (more == 0) return;
        long n = (*read)(window.data() + strStart + lookahead, more);
        if (n < 0 || static_cast<unsigned long>(n) > more) {
            if (n < 0) {
                Fail("reading the input failed");
            } else {
                Fail("the input handed out more than asked for");
            }
            endOfInput = true;
            return;
        }
        if (n == 0) {
            endOfInput = true;
        } else {
            lookahead += static_cast<unsigned>(n);
        }
    }

    void Reset() {
        window.fill(0);
        prev.fill(0);
        head.fill(0);
        insHash = 0;
        strStart = 0;
        blockStart = 0;
        lookahead = 0;
        matchStart = 0;
        prevLength = kMinMatch - 1;
        endOfInput = false;
        biBuf = 0;
        biValid = 0;
        outCount = 0;
        totalOut = 0;
        compressedLen = 0;
        bitsSent = 0;
        failed = false;
        error.clear();
        literalDesc = {dynLiteral.data(),
                       Static().literalTree.data(),
                       kExtraLengthBits.data(),
                       kLiterals + 1,
                       kLCodes,
                       kMaxBits,
                       0};
        distDesc = {dynDist.data(),
                    Static().distTree.data(),
                    kExtraDistBits.data(),
                    0,
                    kDCodes,
                    kMaxBits,
                    0};
        blDesc = {blTree.data(), nullptr, kExtraBlBits.data(), 0, kBlCodes, kMaxBlBits, 0};
        InitBlock();
    }

    void Run() {
        Reset();
        while (lookahead < kMinLookahead && !endOfInput) FillWindow();
        UpdateHash(window[0]);
        UpdateHash(window[1]);
        unsigned matchLength = kMinMatch - 1;
        unsigned prevMatch = 0;
        bool matchAvailable = false;
        while (lookahead != 0 && !failed) {
            unsigned hashHead = InsertString(strStart);
            prevLength = matchLength;
            prevMatch = matchStart;
            matchLength = kMinMatch - 1;
            if (hashHead != kNil && prevLength < kLazyLimit && strStart - hashHead <= kMaxDist) {
                matchLength = LongestMatch(hashHead);
                if (matchLength > lookahead) matchLength = lookahead;
                if (matchLength == kMinMatch && strStart - matchStart > kTooFar) {
                    matchLength = kMinMatch - 1;
                }
            }
            if (prevLength >= kMinMatch && matchLength <= prevLength) {
                // The previous match is at least as good: emit it.
                bool flush = Tally(strStart - 1 - prevMatch, prevLength - kMinMatch);
                lookahead -= prevLength - 1;
                unsigned covered = prevLength - 2;
                do {
                    ++strStart;
                    InsertString(strStart);
                } while (--covered != 0);
                matchAvailable = false;
                matchLength = kMinMatch - 1;
                ++strStart;
                if (flush) {
                    FlushBlock(false);
                    blockStart = static_cast<long>(strStart);
                }
            } else if (matchAvailable) {
                // No better match here: the previous byte goes out as a literal.
                if (Tally(0, window[strStart - 1])) {
                    FlushBlock(false);
                    blockStart = static_cast<long>(strStart);
                }
                ++strStart;
                --lookahead;
            } else {
                matchAvailable = true;
                ++strStart;
                --lookahead;
            }
            while (lookahead < kMinLookahead && !endOfInput) FillWindow();
        }
        if (failed) return;
        if (matchAvailable) Tally(0, window[strStart - 1]);
        FlushBlock(true);
        FlushOutput();
        if (!failed && totalOut * 8 != compressedLen) Fail("compressed size does not add up");
    }
};

ZRDeflater::ZRDeflater() : state_(std::make_unique<State>()) {}

ZRDeflater::~ZRDeflater() = default;

bool ZRDeflater::Compress(const ReadFunction& read, const WriteFunction& write) {
    state_->read = &read;
    state_->write = &write;
    state_->Run();
    state_->read = nullptr;
    state_->write = nullptr;
    return !state_->failed;
}

uint64_t ZRDeflater::CompressedSize() const {
    return state_->totalOut;
}

const std::string& ZRDeflater::Error() const {
    return state_->error;
}

bool DeflateBuffer(const uint8_t* data, std::size_t size, std::vector<uint8_t>& out) {
    out.clear();
    std::size_t pos = 0;
    ZRDeflater deflater;
    return deflater.Compress(
        [&](uint8_t* buffer, std::size_t want) -> long {
            std::size_t n = std::min(want, size - pos);
            if (n != 0) std::memcpy(buffer, data + pos, n);
            pos += n;
            return static_cast<long>(n);
        },
        [&](const uint8_t* bytes, std::size_t n) {
            out.insert(out.end(), bytes, bytes + n);
            return true;
        });
}

}  // namespace Korvane
