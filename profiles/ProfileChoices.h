#pragma once

#include "profiles/ChoiceList.h"
#include "profiles/ProfileDatabase.h"

#include <functional>
#include <string>
#include <vector>

// The main window's device choice: the profile database and the eight
// drop-down lists that describe what to convert to, kept consistent with each
// other. The main window owns one for the whole run and shows the lists; the
// user's picks reach the handlers below through each list's onChange.
// User-interface thread only.
class ProfileChoices {
 public:
  // Binds every list's onChange to its handler.
  ProfileChoices();
  ProfileChoices(const ProfileChoices&) = delete;
  ProfileChoices& operator=(const ProfileChoices&) = delete;

  // Reads the file FindProfilesFile finds, fills the manufacturer list and
  // restores the choice saved in the preferences. Without a file: a warning,
  // and every list stays empty.
  void LoadProfiles();
  // The same with a given file.
  void LoadProfiles(const std::string& path);

  // The start-up restore: the saved manufacturer (else "Apple", else the
  // first), then the saved device and options as far as each still exists.
  void RestoreSavedChoice();

  // Refills the device list for the selected manufacturer, then runs the cascade.
  void ComboManufacturerChange(ChoiceList* sender);
  void ComboDevicesChange(ChoiceList* sender);
  void ComboFormatChange(ChoiceList* sender);
  void ComboVideoCodecChange(ChoiceList* sender);
  void ComboAudioCodecChange(ChoiceList* sender);
  void ComboKbpsChange(ChoiceList* sender);
  void ComboResolutionChange(ChoiceList* sender);
  // Only remembers the pick; no other list depends on the aspect ratio.
  void ComboAspectRatioChange(ChoiceList* sender);

  // The option cascade: rebuilds the option lists that depend on what
  // changed since its last run, keeping earlier choices that are still
  // offered, then greys out every option list without a real choice. sender
  // is the list the user changed (its own items are left alone), or nullptr.
  void DeviceOrOptionChanged(ChoiceList* sender);

  // The converter command for the current choice: the last format of the
  // selected device that agrees with every option list, its cmd with
  // @RESOLUTION@ and @ASPECT@ filled in. False when nothing agrees (the
  // out-parameters are then left untouched); the user has already been told
  // why where there is something to tell. traits, when given, gets the
  // format's device traits with the chosen box and shape added
  // ("fps=60 portrait box=1920x1080"), for the decisions about each source.
  bool FindConvertCommand(std::string& exe, std::string& cmd, std::string& ext, std::string* traits = nullptr);

  // The format FindConvertCommand would take, without a word to the user or
  // the log; nullptr when none agrees.
  const OutputFormat* matchingFormat() const;

  // Called after every run of the option cascade, for choices that depend
  // on the format (the size limit).
  std::function<void()> onOptionsChanged;

  // The device the manufacturer and device lists select; nullptr when either
  // has no selection.
  const OutputDevice* selectedDevice() const;

  std::vector<Manufacturer> manufacturers;

  ChoiceList ComboManufacturer;
  ChoiceList ComboDevices;
  ChoiceList ComboFormat;
  ChoiceList ComboVideoCodec;
  ChoiceList ComboAudioCodec;
  ChoiceList ComboKbps;
  ChoiceList ComboResolution;
  ChoiceList ComboAspectRatio;

  // The option texts at the end of the cascade's last run; a list whose text
  // differs from its remembered one has changed since.
  std::string last_device;
  std::string last_format;
  std::string last_video_codec;
  std::string last_audio_codec;
  std::string last_kbps;
  std::string last_resolution;
  std::string last_aspect_ratio;

 private:
  struct DeviceIdentity {
    int manufacturer = -1;
    int device = -1;
    bool operator==(const DeviceIdentity&) const = default;
  };

  DeviceIdentity selectedIdentity() const;
  std::vector<ChoiceList*> optionLists();
  void rebuildOptionLists(const OutputDevice& device, ChoiceList* sender);

  // Which device the option lists were last built for. Devices of the same
  // name under different manufacturers are different devices.
  DeviceIdentity lastIdentity_;
};
