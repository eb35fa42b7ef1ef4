#pragma once

#include <QString>

#include <string>

// A manufacturer's or device's name as the user reads it. The names come
// from profiles.txt in English and stay English for the code (the saved
// choice, --device); the ones that are words ("and later", "phone") are
// shown in the user's language, product names as they are.
QString ShownDeviceName(const std::string& name);
