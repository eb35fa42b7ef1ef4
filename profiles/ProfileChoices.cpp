/*
 * Loads the profile file into manufacturers and the manufacturer list, restores the saved choice,
 * and connects each list's onChange to a handler. Tags are indexes: a manufacturer tag into
 * manufacturers, a device tag into that manufacturer's devices; selectedIdentity range-checks both
 * before selectedDevice indexes with them. Since select raises no onChange, code that selects the
 * manufacturer, device or option lists calls the handlers or DeviceOrOptionChanged itself. The
 * aspect ratio handler only records its text, as no list depends on it.
 */
#include "profiles/ProfileChoices.h"

#include "core/Configuration.h"
#include "core/SysUtils.h"

#include <filesystem>
#include <fstream>

ProfileChoices::ProfileChoices() {
  // Each handler captures this, so it holds only while this object stays at its address.
  ComboManufacturer.onChange = [this](ChoiceList* sender) { ComboManufacturerChange(sender); };
  ComboDevices.onChange = [this](ChoiceList* sender) { ComboDevicesChange(sender); };
  ComboFormat.onChange = [this](ChoiceList* sender) { ComboFormatChange(sender); };
  ComboVideoCodec.onChange = [this](ChoiceList* sender) { ComboVideoCodecChange(sender); };
  ComboAudioCodec.onChange = [this](ChoiceList* sender) { ComboAudioCodecChange(sender); };
  ComboKbps.onChange = [this](ChoiceList* sender) { ComboKbpsChange(sender); };
  ComboResolution.onChange = [this](ChoiceList* sender) { ComboResolutionChange(sender); };
  ComboAspectRatio.onChange = [this](ChoiceList* sender) { ComboAspectRatioChange(sender); };
}

void ProfileChoices::LoadProfiles() {
  std::optional<std::string> path = FindProfilesFile();
  // A path that cannot exist still gives the missing-file warning below.
  LoadProfiles(path ? *path : std::string());
}

void ProfileChoices::LoadProfiles(const std::string& path) {
  ComboManufacturer.clear();
  // Cleared before opening, so a failed load leaves no manufacturers and an empty list.
  manufacturers.clear();

  std::error_code ec;
  std::ifstream in;
  // The error-code form of is_directory does not throw; a directory is treated like a missing
  // file.
  if (!path.empty() && !std::filesystem::is_directory(path, ec)) in.open(path, std::ios::binary);
  if (!in.is_open()) {
    // The user knows the file by this name, wherever it was looked for.
    ShowWarning("%s", Configuration::GetText("MSG_PROFILES_MISSING", "Profiles file 'profiles.txt' missing").c_str());
    return;
  }
  ReadProfiles(in, manufacturers);

  ComboManufacturer.clear();
  // The tag is the index into manufacturers, which selectedIdentity maps back.
  for (size_t i = 0; i < manufacturers.size(); ++i) ComboManufacturer.add(manufacturers[i].name, static_cast<int>(i));

  // After clear and add the index is always -1, so the restore runs whenever any manufacturer was
  // loaded.
  if (ComboManufacturer.count() > 0 && ComboManufacturer.itemIndex() < 0) RestoreSavedChoice();
}

void ProfileChoices::RestoreSavedChoice() {
  const Preferences& prefs = Config().prefs;

  // Manufacturer and device names are matched ignoring case.
  int manufacturer = ComboManufacturer.find(prefs.OutputManufacturer);
  if (manufacturer < 0) {
    manufacturer = ComboManufacturer.find("Apple");
    if (manufacturer < 0) manufacturer = 0;
    ComboManufacturer.select(manufacturer);
    // A null sender keeps every option list eligible for rebuilding.
    ComboManufacturerChange(nullptr);
    return;
  }
  ComboManufacturer.select(manufacturer);
  ComboManufacturerChange(nullptr);

  int device = ComboDevices.find(prefs.OutputDevice);
  if (device < 0) {
    // ComboManufacturerChange already selected the first device and ran the cascade for it.
    if (ComboDevices.count() > 0) ComboDevices.select(0);
    return;
  }
  ComboDevices.select(device);
  DeviceOrOptionChanged(nullptr);

  // From here on a saved text must match exactly: these are the very texts
  // the lists offered when the choice was saved.
  int format = ComboFormat.findExact(prefs.OutputFormat);
  if (format < 0) return;
  ComboFormat.select(format);
  // Passing each list as sender keeps the cascade from rebuilding it, so its restored selection
  // stands.
  DeviceOrOptionChanged(&ComboFormat);

  int video = ComboVideoCodec.findExact(prefs.OutputVideoCodec);
  if (video < 0) return;
  ComboVideoCodec.select(video);
  DeviceOrOptionChanged(&ComboVideoCodec);

  int audio = ComboAudioCodec.findExact(prefs.OutputAudioCodec);
  // An empty audio list lets the restore go on with no audio selected, select(-1).
  if (audio < 0 && ComboAudioCodec.count() > 0) return;
  ComboAudioCodec.select(audio);
  DeviceOrOptionChanged(&ComboAudioCodec);

  int kbps = ComboKbps.findExact(prefs.OutputKbps);
  if (kbps < 0 && ComboKbps.count() > 0) return;
  if (ComboAudioCodec.count() > 0 && kbps >= 0) ComboKbps.select(kbps);
  DeviceOrOptionChanged(&ComboKbps);

  // The last two are selected without a cascade run: nothing depends on the
  // aspect ratio, and the aspect list was already built for the saved resolution.
  int resolution = ComboResolution.findExact(prefs.OutputResolution);
  if (resolution >= 0) ComboResolution.select(resolution);
  int aspect = ComboAspectRatio.findExact(prefs.OutputAspectRatio);
  if (aspect >= 0) ComboAspectRatio.select(aspect);
}

void ProfileChoices::ComboManufacturerChange(ChoiceList* sender) {
  // Emptied first; a selection with no manufacturer or a tag out of range returns without running
  // the cascade.
  ComboDevices.clear();
  int selected = ComboManufacturer.itemIndex();
  if (selected < 0) return;
  int tag = ComboManufacturer.tag(selected);
  if (tag < 0 || static_cast<size_t>(tag) >= manufacturers.size()) return;

  const std::vector<OutputDevice>& devices = manufacturers[static_cast<size_t>(tag)].devices;
  for (size_t i = 0; i < devices.size(); ++i) ComboDevices.add(devices[i].name, static_cast<int>(i));
  // Selected by code, so the cascade is run explicitly below.
  if (ComboDevices.count() > 0) ComboDevices.select(0);
  DeviceOrOptionChanged(sender);
}

void ProfileChoices::ComboDevicesChange(ChoiceList* sender) { DeviceOrOptionChanged(sender); }
void ProfileChoices::ComboFormatChange(ChoiceList* sender) { DeviceOrOptionChanged(sender); }
void ProfileChoices::ComboVideoCodecChange(ChoiceList* sender) { DeviceOrOptionChanged(sender); }
void ProfileChoices::ComboAudioCodecChange(ChoiceList* sender) { DeviceOrOptionChanged(sender); }
void ProfileChoices::ComboKbpsChange(ChoiceList* sender) { DeviceOrOptionChanged(sender); }
void ProfileChoices::ComboResolutionChange(ChoiceList* sender) { DeviceOrOptionChanged(sender); }

// Kept so that a later rebuild of the aspect list can reselect this choice.
void ProfileChoices::ComboAspectRatioChange(ChoiceList*) { last_aspect_ratio = ComboAspectRatio.currentText(); }

ProfileChoices::DeviceIdentity ProfileChoices::selectedIdentity() const {
  int m = ComboManufacturer.itemIndex();
  int d = ComboDevices.itemIndex();
  // No selection, or any tag out of range, gives the default identity.
  if (m < 0 || d < 0) return {};
  int manufacturer = ComboManufacturer.tag(m);
  int device = ComboDevices.tag(d);
  if (manufacturer < 0 || static_cast<size_t>(manufacturer) >= manufacturers.size()) return {};
  if (device < 0 || static_cast<size_t>(device) >= manufacturers[static_cast<size_t>(manufacturer)].devices.size())
    return {};
  return {manufacturer, device};
}

const OutputDevice* ProfileChoices::selectedDevice() const {
  DeviceIdentity id = selectedIdentity();
  if (id.manufacturer < 0) return nullptr;
  // Both indexes were range-checked by selectedIdentity; the pointer lasts until LoadProfiles
  // clears manufacturers.
  return &manufacturers[static_cast<size_t>(id.manufacturer)].devices[static_cast<size_t>(id.device)];
}
