/*
 * Builds three decoder descriptions by hand for tests of stacking, channels and options. uart has
 * only optional rx and tx channels and reads logic; i2c needs scl and sda and outputs "i2c";
 * eeprom24xx has no channels and reads "i2c", so it can only sit on top of i2c.
 */
#pragma once

#include <pravex/DecoderLibrary.h>

#include <vector>

namespace pravex::test {

/// Three decoders as the library describes them: enough for the stacking rules, channels and options.
inline std::vector<DecoderInfo> ThreeDecoders()
{
    // The empty braces are fields filled in by the assignments below.
    DecoderInfo uart{
        "uart", "UART", "Universal Asynchronous Receiver/Transmitter", "Asynchronous serial bus.", {}, {}, {}, {}, {},
        {},     {}};
    uart.OptionalChannels = {{"rx", "RX", "UART receive line"}, {"tx", "TX", "UART transmit line"}};
    // Each option gives id, name, default and allowed values; baudrate lists none, unlike parity
    // and format.
    uart.Options = {{"baudrate", "Baud rate", "115200", {}},
                    {"parity", "Parity", "none", {"none", "odd", "even", "zero", "one", "ignore"}},
                    {"format", "Data format", "hex", {"ascii", "dec", "hex", "oct", "bin"}}};
    uart.Inputs = {"logic"};
    uart.Outputs = {"uart"};
    DecoderInfo i2c{"i2c", "I²C", "Inter-Integrated Circuit", "Two-wire, multi-master, serial bus.", {}, {}, {}, {}, {},
                    {},    {}};
    i2c.Channels = {{"scl", "SCL", "Serial clock line"}, {"sda", "SDA", "Serial data line"}};
    i2c.Options = {{"address_format", "Displayed slave address format", "shifted", {"shifted", "unshifted"}}};
    i2c.Inputs = {"logic"};
    i2c.Outputs = {"i2c"};
    DecoderInfo eeprom{
        "eeprom24xx", "24xx EEPROM", "24xx I²C EEPROM", "24xx series I²C EEPROM protocol.", {}, {}, {}, {}, {}, {}, {}};
    eeprom.Options = {{"chip", "Chip", "generic", {"generic", "microchip_24xx65"}}};
    eeprom.Inputs = {"i2c"};
    // Returned in alphabetical order of their ids.
    return {eeprom, i2c, uart};
}

} // namespace pravex::test
