#pragma once

#include <pravex/unit4all.h>

namespace pravex::test {

/// Five samples stored out of ring order: logical sample 1 is slot 4 (RingStart 4), so the slots
/// 0x03 0xF3 0x80 0x21 0x48 read 0x21 0x48 0x03 0xF3 0x80; at a rate with a fraction of a hertz.
inline Analyzer RingCapture()
{
    Analyzer analyzer;
    analyzer.Settings.BufferSize = 5;
    analyzer.State.SampleBuffer = {0x03, 0xF3, 0x80, 0x21, 0x48, 0, 0};
    analyzer.State.RingStart = 4;
    analyzer.State.SampleRate = 961360.25;
    return analyzer;
}

} // namespace pravex::test
