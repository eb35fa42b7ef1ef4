// ffprobe's JSON read into a MediaInfo. ffprobe writes some numbers as JSON
// numbers (width, channels) and others as texts (duration, size,
// sample_rate), and leaves out what it does not know; both forms are read,
// and a value that does not make sense is left absent rather than guessed.
#include "platform/MediaProbe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <cmath>
#include <limits>

namespace platform {
namespace {

std::string Text(const QJsonObject& object, const char* key) {
  QJsonValue v = object.value(QLatin1String(key));
  return v.isString() ? v.toString().toStdString() : std::string();
}

// QString's number parsing ignores the locale, so "1.000000" reads the same
// under a comma locale.
std::optional<double> Real(const QJsonObject& object, const char* key) {
  QJsonValue v = object.value(QLatin1String(key));
  double d;
  if (v.isDouble()) {
    d = v.toDouble();
  } else if (v.isString()) {
    bool ok = false;
    d = v.toString().toDouble(&ok);
    if (!ok) return std::nullopt;  // "N/A"
  } else {
    return std::nullopt;
  }
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

std::optional<int64_t> Integer(const QJsonObject& object, const char* key) {
  QJsonValue v = object.value(QLatin1String(key));
  if (v.isString()) {
    bool ok = false;
    qlonglong n = v.toString().toLongLong(&ok);
    if (ok) return static_cast<int64_t>(n);
    return std::nullopt;
  }
  if (!v.isDouble()) return std::nullopt;
  double d = v.toDouble();
  // 2^63 itself is not representable, hence < rather than <=.
  if (!std::isfinite(d) || d != std::trunc(d) || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18) {
    return std::nullopt;
  }
  return static_cast<int64_t>(d);
}

// A count or size that must be positive and fit an int; 0 stands for absent.
int PositiveInt(const QJsonObject& object, const char* key) {
  std::optional<int64_t> n = Integer(object, key);
  return n && *n > 0 && *n <= std::numeric_limits<int>::max() ? static_cast<int>(*n) : 0;
}

std::optional<double> NonNegative(const QJsonObject& object, const char* key) {
  std::optional<double> d = Real(object, key);
  if (d && *d < 0) return std::nullopt;
  return d;
}

std::optional<int64_t> NonNegativeInteger(const QJsonObject& object, const char* key) {
  std::optional<int64_t> n = Integer(object, key);
  if (n && *n < 0) return std::nullopt;
  return n;
}

// "16:11" or "30000/1001", both parts whole numbers within int.
std::optional<Ratio> ParseRatio(const std::string& text, char separator) {
  size_t at = text.find(separator);
  if (at == std::string::npos) return std::nullopt;
  bool okNum = false;
  bool okDen = false;
  int num = QString::fromStdString(text.substr(0, at)).toInt(&okNum);
  int den = QString::fromStdString(text.substr(at + 1)).toInt(&okDen);
  if (!okNum || !okDen) return std::nullopt;
  return Ratio{num, den};
}

// Frames per second from "25/1"; 0 for ffprobe's "0/0" (not known) or
// anything else that is not a positive rate.
double FrameRate(const std::string& text) {
  std::optional<Ratio> r = ParseRatio(text, '/');
  if (!r || r->num <= 0 || r->den <= 0) return 0;
  return static_cast<double>(r->num) / r->den;
}

// Clockwise degrees to the nearest quarter turn, as 0, 90, 180 or 270.
int QuarterTurns(double clockwiseDegrees) {
  double quarters = std::fmod(std::round(clockwiseDegrees / 90.0), 4.0);
  if (quarters < 0) quarters += 4;
  return static_cast<int>(quarters) * 90;
}

int Rotation(const QJsonObject& stream, const QJsonObject& tags) {
  // The display matrix is what ffmpeg itself applies, so it wins over a tag.
  // ffprobe gives its angle counterclockwise.
  for (const QJsonValue& entry : stream.value(QLatin1String("side_data_list")).toArray()) {
    std::optional<double> ccw = Real(entry.toObject(), "rotation");
    if (ccw) return QuarterTurns(-*ccw);
  }
  // Older files (and older demuxers) carry a clockwise "rotate" tag instead.
  if (std::optional<double> cw = Real(tags, "rotate")) return QuarterTurns(*cw);
  return 0;
}

// "01:02:03.500000000", Matroska's DURATION tag, as seconds; nullopt for
// anything else.
std::optional<double> TagDuration(const QJsonObject& tags) {
  QString text;
  for (auto it = tags.begin(); it != tags.end(); ++it) {
    if (it.key().compare(QLatin1String("duration"), Qt::CaseInsensitive) == 0 && it.value().isString())
      text = it.value().toString();
  }
  const QStringList parts = text.split(QLatin1Char(':'));
  if (parts.size() != 3) return std::nullopt;
  bool okHours = false;
  bool okMinutes = false;
  bool okSeconds = false;
  int hours = parts[0].toInt(&okHours);
  int minutes = parts[1].toInt(&okMinutes);
  double seconds = parts[2].toDouble(&okSeconds);
  if (!okHours || !okMinutes || !okSeconds || hours < 0 || minutes < 0 || minutes > 59 || !std::isfinite(seconds) ||
      seconds < 0 || seconds >= 60)
    return std::nullopt;
  return hours * 3600.0 + minutes * 60.0 + seconds;
}

StreamType TypeOf(const std::string& codecType) {
  if (codecType == "video") return StreamType::Video;
  if (codecType == "audio") return StreamType::Audio;
  if (codecType == "subtitle") return StreamType::Subtitle;
  if (codecType == "data") return StreamType::Data;
  if (codecType == "attachment") return StreamType::Attachment;
  return StreamType::Unknown;
}

StreamInfo ReadStream(const QJsonObject& s) {
  StreamInfo info;
  std::optional<int64_t> index = Integer(s, "index");
  if (index && *index >= 0 && *index <= std::numeric_limits<int>::max()) info.index = static_cast<int>(*index);
  info.type = TypeOf(Text(s, "codec_type"));
  info.codec = Text(s, "codec_name");
  info.profile = Text(s, "profile");
  info.level = PositiveInt(s, "level");
  info.bitRate = NonNegativeInteger(s, "bit_rate");
  const QJsonObject tags = s.value(QLatin1String("tags")).toObject();
  const QJsonObject disposition = s.value(QLatin1String("disposition")).toObject();

  info.width = PositiveInt(s, "width");
  info.height = PositiveInt(s, "height");
  std::optional<Ratio> sar = ParseRatio(Text(s, "sample_aspect_ratio"), ':');
  if (sar && sar->num > 0 && sar->den > 0) info.sampleAspectRatio = sar;
  info.rotation = Rotation(s, tags);
  info.frameRate = FrameRate(Text(s, "avg_frame_rate"));
  if (info.frameRate == 0) info.frameRate = FrameRate(Text(s, "r_frame_rate"));
  info.fieldOrder = Text(s, "field_order");
  info.pixelFormat = Text(s, "pix_fmt");
  info.colorTransfer = Text(s, "color_transfer");
  info.colorPrimaries = Text(s, "color_primaries");
  info.colorSpace = Text(s, "color_space");

  info.channels = PositiveInt(s, "channels");
  info.channelLayout = Text(s, "channel_layout");
  info.sampleRate = PositiveInt(s, "sample_rate");

  info.language = Text(tags, "language");
  info.isDefault = Integer(disposition, "default").value_or(0) != 0;
  info.attachedPicture = Integer(disposition, "attached_pic").value_or(0) != 0;
  info.duration = NonNegative(s, "duration");
  if (!info.duration) info.duration = TagDuration(tags);
  return info;
}

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

}  // namespace

std::optional<MediaInfo> ParseProbeJson(const std::string& json, std::string* error) {
  QJsonParseError parseError{};
  QJsonDocument document =
      QJsonDocument::fromJson(QByteArray(json.data(), static_cast<qsizetype>(json.size())), &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    Fail(error, "unreadable ffprobe output: " + parseError.errorString().toStdString() + " at offset " +
                    std::to_string(parseError.offset));
    return std::nullopt;
  }
  if (!document.isObject()) {
    Fail(error, "unreadable ffprobe output: not a JSON object");
    return std::nullopt;
  }
  const QJsonObject root = document.object();
  // ffprobe answers a file it cannot open with an empty object.
  const QJsonValue formatValue = root.value(QLatin1String("format"));
  if (!formatValue.isObject()) {
    Fail(error, "ffprobe described no container");
    return std::nullopt;
  }
  const QJsonObject format = formatValue.toObject();

  MediaInfo info;
  info.container = Text(format, "format_name");
  info.duration = NonNegative(format, "duration");
  info.size = NonNegativeInteger(format, "size");
  info.bitRate = NonNegativeInteger(format, "bit_rate");
  for (const QJsonValue& s : root.value(QLatin1String("streams")).toArray()) {
    if (s.isObject()) info.streams.push_back(ReadStream(s.toObject()));
  }
  if (!info.duration) {
    for (const auto& s : info.streams) {
      if (s.duration && (!info.duration || *s.duration > *info.duration)) info.duration = s.duration;
    }
  }
  return info;
}

}  // namespace platform
