#include "platform/printer.h"

namespace orx {

PrinterPorts::PrinterPorts(const Devices& devices, Faults* faults)
    : devices_(devices), faults_(faults) {}
PrinterPorts::~PrinterPorts() { close_all(); }
std::uint8_t PrinterPorts::send(int, std::uint8_t) { return printer_status::time_out; }
std::uint8_t PrinterPorts::initialise(int) { return printer_status::time_out; }
std::uint8_t PrinterPorts::status(int) { return printer_status::time_out; }
int PrinterPorts::close_all() { return 0; }

}  // namespace orx
