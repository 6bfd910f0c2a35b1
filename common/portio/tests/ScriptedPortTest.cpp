/*
 * Tests ScriptedPort at each standard base. It checks that the data and status registers walk
 * their own cursors and wrap, that control holds its last write, and that data writes and all
 * other addresses read as a floating bus. It also checks that Claim rewinds the cursors, that an
 * empty vector reads as floating, and that FromFile keeps every byte but refuses empty files,
 * missing files, folders and FIFOs with one-line errors.
 */
#include <portio/ScriptedPort.h>

#include <gtest/gtest.h>
#include <testing/TempDir.h>

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace portio {
namespace {

// Parameterised over the base address, so each case runs at kLpt1Base, kLpt2Base and kLpt3Base.
class ScriptedPortBase : public testing::TestWithParam<std::uint16_t>
{};

// The cursors belong to the register, not to the base: a program may read LPT1 and LPT2 of the
// same script and still walks one sequence per register.
TEST_P(ScriptedPortBase, DataAndStatusStepTheirOwnCursorAndWrap)
{
    const std::uint16_t base = GetParam();
    // Data reads give 0x10 and 0x20, then status starts at 0x10. Data gives 0x30, then wraps to
    // 0x10, and status moves on to 0x20.
    ScriptedPort port({0x10, 0x20, 0x30});

    EXPECT_EQ(port.ReadPortByte(base), 0x10);
    EXPECT_EQ(port.ReadPortByte(base), 0x20);
    EXPECT_EQ(port.ReadPortByte(base + 1), 0x10); // status starts at the first byte too
    EXPECT_EQ(port.ReadPortByte(base), 0x30);
    EXPECT_EQ(port.ReadPortByte(base), 0x10); // wrapped
    EXPECT_EQ(port.ReadPortByte(base + 1), 0x20);
    // Whatever the parameter, the data cursor now sits at index 1 and the status cursor at index
    // 2. Other bases share them, so the reads give 0x20, then 0x30, then 0x10 after status wraps.
    EXPECT_EQ(port.ReadPortByte(kLpt1Base), 0x20);
    EXPECT_EQ(port.ReadPortByte(kLpt2Base + 1), 0x30);
    EXPECT_EQ(port.ReadPortByte(kLpt3Base + 1), 0x10);
}

TEST_P(ScriptedPortBase, ControlIsKeptDataWritesIgnoredOtherAddressesFloat)
{
    const std::uint16_t base = GetParam();
    ScriptedPort port({0xA5, 0x5A});

    // Before any write, control reads the class's initial value.
    EXPECT_EQ(port.ReadPortByte(base + 2), ScriptedPort::kInitialControl);
    port.WritePortByte(base + 2, 0x2C);
    EXPECT_EQ(port.ReadPortByte(base + 2), 0x2C);

    port.WritePortByte(base, 0x1A); // the port check's test pattern does not come back
    port.WritePortByte(base + 0x402, 0x34);
    // base + 0x402 reads 0xFF even right after a write to it, so that write was not stored.
    for (std::uint16_t address : {std::uint16_t(base + 0x402), std::uint16_t(base + 3), std::uint16_t(base - 1),
                                  std::uint16_t(0x0000), std::uint16_t(0xFFFF), std::uint16_t(0x3F8)}) {
        EXPECT_EQ(port.ReadPortByte(address), 0xFF) << std::hex << address;
    }
    // Neither the writes nor the floating reads moved the cursors.
    EXPECT_EQ(port.ReadPortByte(base), 0xA5);
    // Status is also still at its first byte.
    EXPECT_EQ(port.ReadPortByte(base + 1), 0xA5);
    EXPECT_EQ(port.ReadPortByte(base + 2), 0x2C);
}

INSTANTIATE_TEST_SUITE_P(StandardBases, ScriptedPortBase, testing::Values(kLpt1Base, kLpt2Base, kLpt3Base));

// Claim rewinds both cursors to byte 1, while control keeps the 0x20 written before.
TEST(ScriptedPort, ClaimRewindsBothCursorsButKeepsControl)
{
    ScriptedPort port({1, 2, 3});
    port.ReadPortByte(0x378);
    port.ReadPortByte(0x378);
    port.ReadPortByte(0x379);
    port.WritePortByte(0x37A, 0x20);

    EXPECT_TRUE(port.Claim());
    EXPECT_EQ(port.ReadPortByte(0x378), 1);
    EXPECT_EQ(port.ReadPortByte(0x379), 1);
    EXPECT_EQ(port.ReadPortByte(0x37A), 0x20);
}

TEST(ScriptedPort, EmptyVectorReadsFloatingBus)
{
    // The constructor pads an empty vector with one floating byte, so both registers read 0xFF.
    ScriptedPort port({});
    EXPECT_EQ(port.ReadPortByte(0x378), 0xFF);
    EXPECT_EQ(port.ReadPortByte(0x379), 0xFF);
}

class ScriptFile : public testing::Test
{
protected:
    std::filesystem::path Write(const std::string& name, const std::string& bytes) { return m_dir.Write(name, bytes); }

    testsupport::TempDir m_dir{"portio-script"};
};

TEST_F(ScriptFile, ReadsEveryByteIncludingZeroAndHighBytes)
{
    // The explicit length of 4 keeps the leading NUL, which a plain literal would cut off.
    const auto path = Write("s.bin", std::string("\x00\xFF\x80\x01", 4));
    std::string error;
    auto port = ScriptedPort::FromFile(path, &error);
    ASSERT_TRUE(port) << error;
    // The zero byte and the bytes at 0x80 and above come through unchanged.
    EXPECT_EQ(port->bytes(), (std::vector<std::uint8_t>{0x00, 0xFF, 0x80, 0x01}));
    EXPECT_EQ(port->Describe(), "script " + path.string());
}

TEST_F(ScriptFile, RefusesEmptyMissingFolderAndFifo)
{
    // A FIFO would hang the open for ever: the alarm ends the test then.
    ::alarm(10);
    // A FIFO has no writer, so opening it would block unless the regular-file check refuses it
    // first.
    ASSERT_EQ(::mkfifo((m_dir / "fifo.bin").c_str(), 0600), 0);
    const std::filesystem::path cases[] = {Write("empty.bin", ""), m_dir / "missing.bin", m_dir.path(),
                                           m_dir / "fifo.bin"};
    // The reasons line up with the cases by index. The missing file reports the system's text for
    // ENOENT.
    const char* reasons[] = {"is empty", "No such file", "folder", "not a regular file"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::string error;
        EXPECT_FALSE(ScriptedPort::FromFile(cases[i], &error)) << cases[i];
        // The error names the offending path and stays on one line.
        EXPECT_NE(error.find(cases[i].string()), std::string::npos) << error;
        EXPECT_NE(error.find(reasons[i]), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    ::alarm(0);
}

} // namespace
} // namespace portio
