// fuzz-options: -max_len=300000 -timeout=30
// Any body a page may send to the bridge: the codec decodes it or refuses it,
// and never throws or crashes (however deep the body is nested); the answer
// to a decoded call's arguments encodes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/web/BridgeCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    Korvane::platform::BridgeCall call;
    if (Korvane::platform::DecodeBridgeCall(body, &call) == Korvane::platform::BridgeBody::Call) {
        for (const Korvane::platform::ScriptValue& argument : call.arguments) {
            (void)Korvane::platform::EncodeBridgeAnswer(argument);
        }
    }
    return 0;
}
