#include "sim/host/files.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

// Past 2 GiB in one piece under Wine, where one write that large never
// returns: into a pipe whose reader counts every byte. The pages are never
// touched, so nothing fills memory or the disk.
TEST(SimWriteAll, WritesMoreThanTwoGibibytesWholeUnderWine) {
    const std::size_t size = (std::size_t{2} << 30) + 12345;
    void* pages = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READONLY);
    ASSERT_NE(pages, nullptr);
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    ASSERT_TRUE(::CreatePipe(&readEnd, &writeEnd, nullptr, 1 << 20));
    std::size_t received = 0;
    std::size_t readsNotZero = 0;
    std::thread reader([&] {
        const std::vector<char> zeros(std::size_t{1} << 20);
        std::vector<char> buffer(zeros.size());
        DWORD got = 0;
        while (::ReadFile(readEnd, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) && got > 0) {
            received += got;
            readsNotZero += std::memcmp(buffer.data(), zeros.data(), got) != 0 ? 1 : 0;
        }
    });
    std::FILE* file = ::_fdopen(::_open_osfhandle(reinterpret_cast<intptr_t>(writeEnd), _O_WRONLY | _O_BINARY), "wb");
    ASSERT_NE(file, nullptr);
    const bool written = sim::WriteAll(file, std::string_view(static_cast<const char*>(pages), size));
    std::fclose(file);
    reader.join();
    ::CloseHandle(readEnd);
    ::VirtualFree(pages, 0, MEM_RELEASE);
    EXPECT_TRUE(written);
    EXPECT_EQ(received, size);
    EXPECT_EQ(readsNotZero, 0u);
}

} // namespace
