/*
 * Ties each of the eight options to its registry value name, its box id and the way an unknown
 * stored text is read, and drives loading, box clicks and tray commands through `RegistryStore`
 * and `OptionActions`. `flags_` holds 0 or 1 per option, indexed by the enum value. `load` fills
 * the flags in table order. A click toggles a flag, writes "1" or "0" and runs the option's
 * action. AutoRun is the exception throughout: its flag follows whether the start-up entry exists,
 * read back after every switch, not the stored text.
 */
#include "settings/options.h"

#include "settings/key_layout.h"

namespace settings {
namespace {

// The rows are in the loader's order. With AutoUpdate first, the start-up update check runs before
// the RealTime row can start the agent.
constexpr OptionSpec kSpecs[] = {
    {Option::AutoUpdate, keys::value::kAutoUpdate, 1055, OtherText::OffUnwritten},
    {Option::AutoRun, keys::value::kAutoRun, 1056, OtherText::OffUnwritten},
    {Option::AutoRemedy, keys::value::kAutoRemedy, 1057, OtherText::OffUnwritten},
    {Option::AutoMenu, keys::value::kAutoMenu, 1058, OtherText::OffUnwritten},
    {Option::RealTime, keys::value::kRealTime, 1059, OtherText::OnWritten},
    {Option::ScanPath, keys::value::kScanPath, 1076, OtherText::OffWritten},
    {Option::RealTimeMsg, keys::value::kRealTimeMsg, 1084, OtherText::OnWritten},
    {Option::TweakOptions, keys::value::kTweakOptions, 1085, OtherText::OnWritten},
};

}  // namespace

std::span<const OptionSpec> optionSpecs() { return kSpecs; }

const OptionSpec& specOf(Option option) {
  for (const OptionSpec& spec : kSpecs)
    if (spec.option == option) return spec;
  // Every `Option` value has a row, so the fallback to the first row is reached only by a value
  // outside the enum.
  return kSpecs[0];
}

// Ids that are in no row give nullopt, and `onBoxClicked` then ignores the click.
std::optional<Option> optionOfBox(int boxId) {
  for (const OptionSpec& spec : kSpecs)
    if (spec.boxId == boxId) return spec.option;
  return std::nullopt;
}

// Only an exact "1" or "0" is taken as written, with nothing written back. Any other text goes by
// the row's `otherText`. For example, RealTime holding "yes" gives flag 1 with "1" written back;
// ScanPath absent gives 0 with "0" written back; AutoMenu absent gives 0 with nothing written.
LoadedOption loadOption(const OptionSpec& spec, std::string_view stored) {
  if (stored == keys::kOn) return {1, std::nullopt};
  if (stored == keys::kOff) return {0, std::nullopt};
  switch (spec.otherText) {
    case OtherText::OnWritten: return {1, keys::kOn};
    case OtherText::OffWritten: return {0, keys::kOff};
    case OtherText::OffUnwritten: break;
  }
  return {0, std::nullopt};
}

void Options::load() {
  for (const OptionSpec& spec : kSpecs) {
    // `kDefault` is returned for an absent value, so an absent value takes the `otherText` path.
    const std::string stored = store_.readString(keys::kRoot, keys::kMain, spec.valueName, keys::kDefault);
    LoadedOption loaded = loadOption(spec, stored);
    // AutoRun's row is OffUnwritten, so nothing is written back for it, and its stored text can
    // differ from the flag until the next switch.
    if (spec.option == Option::AutoRun) loaded.flag = actions_.startupEntryExists() ? 1 : 0;
    flagRef(spec.option) = loaded.flag;
    if (loaded.write) store_.writeString(keys::kRoot, keys::kMain, spec.valueName, *loaded.write);
    actions_.setBox(spec.boxId, loaded.flag == 1);
    // The start-up check follows "AutoUpdate", whose flag it consults; the
    // agent starts with its option.
    if (spec.option == Option::AutoUpdate) actions_.startupUpdateCheck();
    // A RealTime flag of 0 only leaves the agent unstarted here; no stop is sent.
    if (spec.option == Option::RealTime && loaded.flag == 1) actions_.startAgent();
  }
}

void Options::write(Option option, const char* text) {
  store_.writeString(keys::kRoot, keys::kMain, specOf(option).valueName, text);
}

// AutoUpdate, AutoRemedy and AutoMenu have no action: the flag and the stored text are all that a
// click changes for them. ScanPath and TweakOptions open their dialog only when turned on.
void Options::runAction(Option option, bool on) {
  switch (option) {
    case Option::RealTime: on ? actions_.startAgent() : actions_.stopAgent(); break;
    case Option::ScanPath:
      if (on) actions_.openScanLocationDialog();
      break;
    case Option::RealTimeMsg: on ? actions_.startNoticePoll() : actions_.stopNoticePoll(); break;
    case Option::TweakOptions:
      if (on) actions_.openFileTypeDialog();
      break;
    default: break;
  }
}

// The entry first; then the value and the flag say what the entry is now
// (a refused entry leaves the option off), and the box shows it.
void Options::switchStartupEntry(bool on) {
  // The result of the write or delete is not taken from the call; whether the entry exists is read
  // back afterwards.
  on ? actions_.writeStartupEntry() : actions_.deleteStartupEntry();
  const bool exists = actions_.startupEntryExists();
  write(Option::AutoRun, exists ? keys::kOn : keys::kOff);
  flagRef(Option::AutoRun) = exists ? 1 : 0;
  actions_.setBox(specOf(Option::AutoRun).boxId, exists);
}

void Options::onBoxClicked(int boxId) {
  const auto option = optionOfBox(boxId);
  if (!option) return;
  int& flag = flagRef(*option);
  // The new state comes from the stored flag, not the box, so a flag of 1 always turns the option
  // off.
  const bool on = flag != 1;
  // This returns before `flag` is set, because `switchStartupEntry` sets the flag from the entry's
  // existence instead.
  if (*option == Option::AutoRun) {
    switchStartupEntry(on);
    return;
  }
  flag = on ? 1 : 0;
  write(*option, on ? keys::kOn : keys::kOff);
  runAction(*option, on);
}

void Options::onTrayCommand(int commandId) {
  // No box was clicked, so this path sets the box itself, besides writing the value and switching
  // the agent like a box click.
  if (commandId == kTrayRealTime) {
    int& flag = flagRef(Option::RealTime);
    const bool on = flag == 0;
    flag = on ? 1 : 0;
    actions_.setBox(specOf(Option::RealTime).boxId, on);
    write(Option::RealTime, on ? keys::kOn : keys::kOff);
    on ? actions_.startAgent() : actions_.stopAgent();
  } else if (commandId == kTrayAutoRun) {
    switchStartupEntry(flag(Option::AutoRun) != 1);
  }
}

// Other command ids give nullopt: they carry no check mark here.
std::optional<bool> Options::trayChecked(int commandId) const {
  if (commandId == kTrayRealTime) return flag(Option::RealTime) == 1;
  if (commandId == kTrayAutoRun) return flag(Option::AutoRun) == 1;
  return std::nullopt;
}

}  // namespace settings
