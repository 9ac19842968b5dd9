/*
 * Holds the static route table behind the main window's WM_COMMAND dispatch: each command id
 * paired with the owner that handles it, read through commandRoutes or ownerOf.
 */
#include "shell/command_table.h"

namespace shell {
namespace {

using O = CommandOwner;

// The ids are the values named in shell::command. The Options entries are the eight option boxes,
// 1055 to 1085, and the tray's two option commands, 32784 and 32787.
constexpr CommandRoute kRoutes[] = {
    {2, O::Frame},     // IDCANCEL: the exit path of the dialog
    {1010, O::Frame},  {1011, O::Frame},  {1012, O::Frame},
    {1013, O::Update}, {1014, O::Frame},  {1015, O::Frame},
    {1021, O::ScanPage}, {1022, O::ScanPage}, {1023, O::ScanPage}, {1024, O::ScanPage},
    {32771, O::ScanPage}, {32772, O::ScanPage}, {1106, O::ScanPage}, {32788, O::ScanPage},
    {1036, O::Optimisation}, {1037, O::Frame},  // Delete goes to the active tools page
    {1042, O::Optimisation}, {1043, O::ActiveX}, {1044, O::ProcessStartup},
    {1045, O::ProcessStartup}, {1046, O::Plugins}, {1047, O::Frame},
    {1049, O::ActiveX}, {1050, O::ActiveX}, {1052, O::ProcessStartup}, {1054, O::Plugins},
    {1055, O::Options}, {1056, O::Options}, {1057, O::Options}, {1058, O::Options},
    {1059, O::Options}, {1076, O::Options}, {1084, O::Options}, {1085, O::Options},
    {32773, O::Frame}, {32774, O::Frame}, {32775, O::Frame}, {32776, O::Frame},
    {32777, O::Frame}, {32778, O::Frame}, {32779, O::Frame}, {32780, O::Update},
    {32781, O::Frame}, {32783, O::Frame}, {32784, O::Options}, {32785, O::RealTime},
    {32787, O::Options},
};

}  // namespace

std::span<const CommandRoute> commandRoutes() { return kRoutes; }

// A linear scan that returns the first match; an id absent from kRoutes gives nullopt, which
// leaves the command with no owner.
std::optional<CommandOwner> ownerOf(int commandId) {
  for (const CommandRoute& r : kRoutes)
    if (r.id == commandId) return r.owner;
  return std::nullopt;
}

}  // namespace shell
