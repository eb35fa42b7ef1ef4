/*
 * Turns device and manufacturer names into the text the user reads. The array is never read at run
 * time; it only marks the shipped English names for lupdate under the Devices context.
 * ShownDeviceName looks a name up in that same context when it is shown.
 */
#include "ui/qt/DeviceNames.h"

#include <QCoreApplication>

namespace {

// For lupdate: the shipped names with words in them. A name not listed (a
// product name, a device someone added) is shown as written.
[[maybe_unused]] constexpr const char* kTranslatedNames[] = {
    QT_TRANSLATE_NOOP("Devices", "iPhone 7 and later"),
    QT_TRANSLATE_NOOP("Devices", "iPhone 5 to iPhone 6s"),
    QT_TRANSLATE_NOOP("Devices", "iPhone 4 and 4S, iPad 1 and 2"),
    QT_TRANSLATE_NOOP("Devices", "iPod classic and nano"),
    QT_TRANSLATE_NOOP("Devices", "Galaxy phone (S and A series)"),
    QT_TRANSLATE_NOOP("Devices", "Pixel phone"),
    QT_TRANSLATE_NOOP("Devices", "Chromecast (1st to 3rd gen)"),
    QT_TRANSLATE_NOOP("Devices", "Fire HD 10 tablet"),
    QT_TRANSLATE_NOOP("Devices", "PlayStation 5 and PS4 Pro"),
    QT_TRANSLATE_NOOP("Devices", "Xbox Series X and S"),
    QT_TRANSLATE_NOOP("Devices", "Android phone or tablet"),
    QT_TRANSLATE_NOOP("Devices", "Android phone (older, SD)"),
    QT_TRANSLATE_NOOP("Devices", "HTML5 video (MP4)"),
    QT_TRANSLATE_NOOP("Devices", "HTML5 video (WebM)"),
    QT_TRANSLATE_NOOP("Devices", "YouTube upload"),
    QT_TRANSLATE_NOOP("Devices", "E-mail and messaging"),
    QT_TRANSLATE_NOOP("Devices", "Audio only"),
    QT_TRANSLATE_NOOP("Devices", "MP3 audio"),
    QT_TRANSLATE_NOOP("Devices", "AAC audio (M4A)"),
    QT_TRANSLATE_NOOP("Devices", "Legacy devices"),
    QT_TRANSLATE_NOOP("Devices", "3GP phone"),
    QT_TRANSLATE_NOOP("Devices", "DVD player"),
    QT_TRANSLATE_NOOP("Devices", "DivX/Xvid player (AVI)"),
};

}  // namespace

// translate hands back the source text when no loaded translation has an entry, so a name missing
// from the list, such as a product name, is shown unchanged. The English string passed in stays
// the stored key.
QString ShownDeviceName(const std::string& name) { return QCoreApplication::translate("Devices", name.c_str()); }
