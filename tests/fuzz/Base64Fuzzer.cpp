// Base64 of request values: lenient decoding of any text into a buffer of
// exactly the promised capacity, and encode-then-decode giving the bytes back.
#include "app/KDBase64.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KDBase64* coder = KDBase64::getInstance();
    const auto* text = reinterpret_cast<const char*>(data);

    // Exactly the capacity the coder promises, so a write past it is caught.
    const size_t capacity = KDBase64::decodedCapacity(size);
    const std::unique_ptr<unsigned char[]> decoded(new unsigned char[capacity]);
    if (coder->Base64Decode(text, size, decoded.get()) > capacity)
        std::abort();

    const std::string bytes(text, size);
    const std::string encoded = coder->Base64Encode(bytes);
    if (encoded.size() + 1 != KDBase64::encodedSize(size))
        std::abort();
    const std::unique_ptr<unsigned char[]> back(new unsigned char[KDBase64::decodedCapacity(encoded.size())]);
    const size_t length = coder->Base64Decode(encoded.data(), encoded.size(), back.get());
    if (length != size || (size > 0 && std::memcmp(back.get(), data, size) != 0))
        std::abort();
    return 0;
}
