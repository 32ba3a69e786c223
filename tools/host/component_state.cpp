#include "component_state.h"

#include "public.sdk/source/common/memorystream.h"

namespace velto::host {

using namespace Steinberg;

tresult captureStream(const StreamCall& write, std::vector<char>& bytes) {
    IPtr<MemoryStream> stream = owned(new MemoryStream);
    const tresult result = write(stream);
    const char* data = stream->getData();
    bytes.assign(data, data + (data != nullptr ? stream->getSize() : 0));
    return result;
}

tresult replayStream(const std::vector<char>& bytes, const StreamCall& read) {
    IPtr<MemoryStream> stream = owned(new MemoryStream);
    if (!bytes.empty()) {
        int32 written = 0;
        stream->write(const_cast<char*>(bytes.data()), static_cast<int32>(bytes.size()), &written);
    }
    stream->seek(0, IBStream::kIBSeekSet, nullptr);
    return read(stream);
}

}  // namespace velto::host
