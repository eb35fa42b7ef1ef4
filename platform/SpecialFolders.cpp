/*
 * Maps each UserFolder to a Qt standard location and returns the writable path as the bytes the
 * file system uses, with trailing slashes removed; MakeFolders decodes such bytes the same way and
 * creates the whole chain.
 */
#include "platform/SpecialFolders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace platform {

std::optional<std::string> GetUserFolder(UserFolder which) {
  QStandardPaths::StandardLocation location;
  switch (which) {
    case UserFolder::Desktop:
      location = QStandardPaths::DesktopLocation;
      break;
    case UserFolder::Documents:
      location = QStandardPaths::DocumentsLocation;
      break;
    case UserFolder::Videos:
      location = QStandardPaths::MoviesLocation;
      break;
    case UserFolder::Music:
      location = QStandardPaths::MusicLocation;
      break;
    case UserFolder::AppData:
      location = QStandardPaths::GenericDataLocation;
      break;
    case UserFolder::Config:
      location = QStandardPaths::GenericConfigLocation;
      break;
    case UserFolder::Cache:
      location = QStandardPaths::GenericCacheLocation;
      break;
    // Reached only by a value cast from outside the enum.
    default:
      return std::nullopt;
  }
  QString path = QStandardPaths::writableLocation(location);
  if (path.isEmpty()) return std::nullopt;
  // encodeName gives the local 8-bit file name encoding, matching what POSIX calls expect.
  QByteArray bytes = QFile::encodeName(path);
  std::string out(bytes.constData(), static_cast<size_t>(bytes.size()));
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

bool MakeFolders(const std::string& path) {
  if (path.empty()) return false;
  // mkpath also returns true when the folder already exists.
  return QDir().mkpath(QFile::decodeName(path.c_str()));
}

}  // namespace platform
