// norvale-probe: answers "what does this file hold" for one path after
// another, in the part of ffprobe's `-show_format -show_streams` JSON that
// Norvale reads (platform/MediaProbeJson.cpp), with ffprobe 5.1's names and
// forms, so both are read by the same parser.
//
// Requests: paths on standard input, each ended by a NUL byte (a path may
// hold a newline). Answers: for each request one line with the document's
// length in bytes, then the document. The program ends at the end of its
// input. It runs as a child of Norvale, so that a demuxer that trips over a
// hostile file takes down this process, never the program.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
}

#include <fcntl.h>
#include <unistd.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>

namespace {

// Error lines the libraries logged during the request in hand, the last few
// kept: "moov atom not found" says more than the error code's text. Nothing
// is printed; decoders may log from their own threads, hence the lock.
constexpr size_t kMaxMessages = 4;
std::mutex messagesLock;
std::deque<std::string> messages;

void KeepErrors(void* avcl, int level, const char* fmt, va_list vl) {
  if (level > AV_LOG_ERROR) return;
  char line[1024];
  int printPrefix = 1;
  av_log_format_line2(avcl, level, fmt, vl, line, sizeof line, &printPrefix);
  std::string text(line);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  if (text.empty()) return;
  std::lock_guard<std::mutex> hold(messagesLock);
  messages.push_back(std::move(text));
  if (messages.size() > kMaxMessages) messages.pop_front();
}

// A JSON string as ffprobe writes it; bytes that are not UTF-8 (tags come
// from the file as they are) become U+FFFD, so the document always parses.
void AppendString(std::string& out, const char* s) {
  out += '"';
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  while (*p) {
    unsigned char c = *p;
    if (c < 0x80) {
      switch (c) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\f':
          out += "\\f";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        default:
          if (c < 0x20) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04x", c);
            out += hex;
          } else {
            out += static_cast<char>(c);
          }
      }
      ++p;
      continue;
    }
    int extra = c >= 0xF0 && c <= 0xF4 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
    bool valid = extra > 0;
    uint32_t code = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : c & 0x1F;
    for (int i = 1; valid && i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80)
        valid = false;
      else
        code = (code << 6) | (p[i] & 0x3F);
    }
    if (valid && ((extra == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
                  (extra == 3 && (code < 0x10000 || code > 0x10FFFF)))) {
      valid = false;
    }
    if (valid) {
      out.append(reinterpret_cast<const char*>(p), static_cast<size_t>(extra) + 1);
      p += extra + 1;
    } else {
      out += "\xEF\xBF\xBD";
      ++p;
    }
  }
  out += '"';
}

// Appends the members of one JSON object, each "key": value, with commas.
class Members {
 public:
  explicit Members(std::string& out) : out_(out) { out_ += '{'; }
  void text(const char* key, const char* value) {
    name(key);
    AppendString(out_, value);
  }
  void text(const char* key, const std::string& value) { text(key, value.c_str()); }
  void integer(const char* key, long long value) {
    name(key);
    out_ += std::to_string(value);
  }
  // ffprobe's print_val: a whole number written as a text.
  void integerText(const char* key, long long value) { text(key, std::to_string(value)); }
  // ffprobe's print_time: seconds as "%f"; nothing when not known.
  void seconds(const char* key, int64_t ts, AVRational timeBase) {
    if (ts == AV_NOPTS_VALUE) return;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(ts) * av_q2d(timeBase));
    text(key, buffer);
  }
  void ratio(const char* key, AVRational q, char separator) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d%c%d", q.num, separator, q.den);
    text(key, buffer);
  }
  // The start of a nested value; the caller appends it.
  std::string& nested(const char* key) {
    name(key);
    return out_;
  }
  void close() { out_ += '}'; }

 private:
  void name(const char* key) {
    if (!first_) out_ += ',';
    first_ = false;
    AppendString(out_, key);
    out_ += ':';
  }
  std::string& out_;
  bool first_ = true;
};

void AppendTags(std::string& out, const AVDictionary* metadata) {
  Members tags(out);
  const AVDictionaryEntry* entry = nullptr;
  while ((entry = av_dict_get(metadata, "", entry, AV_DICT_IGNORE_SUFFIX))) tags.text(entry->key, entry->value);
  tags.close();
}

void AppendDisposition(std::string& out, int disposition) {
  static const std::pair<const char*, int> flags[] = {
      {"default", AV_DISPOSITION_DEFAULT},
      {"dub", AV_DISPOSITION_DUB},
      {"original", AV_DISPOSITION_ORIGINAL},
      {"comment", AV_DISPOSITION_COMMENT},
      {"lyrics", AV_DISPOSITION_LYRICS},
      {"karaoke", AV_DISPOSITION_KARAOKE},
      {"forced", AV_DISPOSITION_FORCED},
      {"hearing_impaired", AV_DISPOSITION_HEARING_IMPAIRED},
      {"visual_impaired", AV_DISPOSITION_VISUAL_IMPAIRED},
      {"clean_effects", AV_DISPOSITION_CLEAN_EFFECTS},
      {"attached_pic", AV_DISPOSITION_ATTACHED_PIC},
      {"timed_thumbnails", AV_DISPOSITION_TIMED_THUMBNAILS},
      {"captions", AV_DISPOSITION_CAPTIONS},
      {"descriptions", AV_DISPOSITION_DESCRIPTIONS},
      {"metadata", AV_DISPOSITION_METADATA},
      {"dependent", AV_DISPOSITION_DEPENDENT},
      {"still_image", AV_DISPOSITION_STILL_IMAGE},
  };
  Members members(out);
  for (const auto& [name, flag] : flags) members.integer(name, (disposition & flag) ? 1 : 0);
  members.close();
}

// ffprobe leaves a color out when it is "unspecified".
void Color(Members& members, const char* key, const char* name, bool unspecified) {
  if (name && !unspecified) members.text(key, name);
}

const char* FieldOrderName(AVFieldOrder order) {
  switch (order) {
    case AV_FIELD_PROGRESSIVE:
      return "progressive";
    case AV_FIELD_TT:
      return "tt";
    case AV_FIELD_BB:
      return "bb";
    case AV_FIELD_TB:
      return "tb";
    case AV_FIELD_BT:
      return "bt";
    default:
      return nullptr;
  }
}

void AppendSideData(std::string& out, const AVStream* stream) {
  out += '[';
  for (int i = 0; i < stream->nb_side_data; ++i) {
    const AVPacketSideData& sd = stream->side_data[i];
    if (i > 0) out += ',';
    Members entry(out);
    const char* name = av_packet_side_data_name(sd.type);
    entry.text("side_data_type", name ? name : "unknown");
    if (sd.type == AV_PKT_DATA_DISPLAYMATRIX && sd.size >= 9 * 4) {
      // ffprobe prints the angle (counterclockwise) as a whole number, cut
      // toward zero.
      double rotation = av_display_rotation_get(reinterpret_cast<const int32_t*>(sd.data));
      if (std::isfinite(rotation)) entry.integer("rotation", static_cast<long long>(rotation));
    }
    entry.close();
  }
  out += ']';
}

void AppendStream(std::string& out, AVFormatContext* format, AVStream* stream) {
  const AVCodecParameters* par = stream->codecpar;
  Members s(out);
  s.integer("index", stream->index);
  const AVCodecDescriptor* descriptor = avcodec_descriptor_get(par->codec_id);
  if (descriptor) {
    s.text("codec_name", descriptor->name);
    s.text("codec_long_name", descriptor->long_name ? descriptor->long_name : "unknown");
  }
  if (const char* profile = avcodec_profile_name(par->codec_id, par->profile)) {
    s.text("profile", profile);
  } else if (par->profile != FF_PROFILE_UNKNOWN) {
    s.integerText("profile", par->profile);
  }
  if (const char* type = av_get_media_type_string(par->codec_type)) s.text("codec_type", type);

  switch (par->codec_type) {
    case AVMEDIA_TYPE_VIDEO: {
      s.integer("width", par->width);
      s.integer("height", par->height);
      AVRational sar = av_guess_sample_aspect_ratio(format, stream, nullptr);
      if (sar.num) s.ratio("sample_aspect_ratio", sar, ':');
      if (const char* pixFmt = av_get_pix_fmt_name(static_cast<AVPixelFormat>(par->format))) s.text("pix_fmt", pixFmt);
      s.integer("level", par->level);
      Color(s, "color_space", av_color_space_name(par->color_space), par->color_space == AVCOL_SPC_UNSPECIFIED);
      Color(s, "color_transfer", av_color_transfer_name(par->color_trc), par->color_trc == AVCOL_TRC_UNSPECIFIED);
      Color(s, "color_primaries", av_color_primaries_name(par->color_primaries),
            par->color_primaries == AVCOL_PRI_UNSPECIFIED);
      if (const char* order = FieldOrderName(par->field_order)) s.text("field_order", order);
      break;
    }
    case AVMEDIA_TYPE_AUDIO: {
      if (par->sample_rate) s.integerText("sample_rate", par->sample_rate);
      s.integer("channels", par->ch_layout.nb_channels);
      if (par->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC) {
        char layout[256];
        if (av_channel_layout_describe(&par->ch_layout, layout, sizeof layout) >= 0) s.text("channel_layout", layout);
      }
      break;
    }
    case AVMEDIA_TYPE_SUBTITLE:
      if (par->width) s.integer("width", par->width);
      if (par->height) s.integer("height", par->height);
      break;
    default:
      break;
  }

  s.ratio("r_frame_rate", stream->r_frame_rate, '/');
  s.ratio("avg_frame_rate", stream->avg_frame_rate, '/');
  s.ratio("time_base", stream->time_base, '/');
  s.seconds("duration", stream->duration, stream->time_base);
  if (par->bit_rate > 0) s.integerText("bit_rate", par->bit_rate);
  AppendDisposition(s.nested("disposition"), stream->disposition);
  if (stream->metadata) AppendTags(s.nested("tags"), stream->metadata);
  if (stream->nb_side_data > 0) AppendSideData(s.nested("side_data_list"), stream);
  s.close();
}

std::string Describe(AVFormatContext* format) {
  std::string out;
  Members root(out);
  std::string& streams = root.nested("streams");
  streams += '[';
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    if (i > 0) streams += ',';
    AppendStream(streams, format, format->streams[i]);
  }
  streams += ']';

  Members f(root.nested("format"));
  f.text("filename", format->url ? format->url : "");
  f.integer("nb_streams", format->nb_streams);
  f.text("format_name", format->iformat->name);
  if (format->iformat->long_name) f.text("format_long_name", format->iformat->long_name);
  f.seconds("duration", format->duration, AV_TIME_BASE_Q);
  int64_t size = format->pb ? avio_size(format->pb) : -1;
  if (size >= 0) f.integerText("size", size);
  if (format->bit_rate > 0) f.integerText("bit_rate", format->bit_rate);
  if (format->metadata) AppendTags(f.nested("tags"), format->metadata);
  f.close();
  root.close();
  return out;
}

// The failure as ffprobe states it on its error output: the libraries' error
// lines, then "<url>: <reason>".
std::string Failure(const std::string& url, int code) {
  char reason[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, reason, sizeof reason);
  std::string out;
  Members root(out);
  Members error(root.nested("error"));
  error.integer("code", code);
  error.text("string", reason);
  std::string& list = error.nested("messages");
  list += '[';
  {
    std::lock_guard<std::mutex> hold(messagesLock);
    for (size_t i = 0; i < messages.size(); ++i) {
      if (i > 0) list += ',';
      AppendString(list, messages[i].c_str());
    }
  }
  list += ']';
  error.text("message", url + ": " + reason);
  error.close();
  root.close();
  return out;
}

std::string Probe(const std::string& path) {
  {
    std::lock_guard<std::mutex> hold(messagesLock);
    messages.clear();
  }
  // "file:" so that a name such as "a:b.mkv" or "concat:…" is never read as a
  // protocol.
  const std::string url = "file:" + path;
  AVFormatContext* format = nullptr;
  AVDictionary* options = nullptr;
  // As ffprobe: every program of a transport stream, not only the first ones.
  av_dict_set(&options, "scan_all_pmts", "1", AV_DICT_DONT_OVERWRITE);
  int r = avformat_open_input(&format, url.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (r < 0) return Failure(url, r);
  r = avformat_find_stream_info(format, nullptr);
  std::string answer = r < 0 ? Failure(url, r) : Describe(format);
  avformat_close_input(&format);
  return answer;
}

bool Answer(const std::string& document) {
  std::string framed = std::to_string(document.size()) + "\n" + document;
  return std::fwrite(framed.data(), 1, framed.size(), stdout) == framed.size() && std::fflush(stdout) == 0;
}

}  // namespace

int main() {
  av_log_set_level(AV_LOG_QUIET);
  av_log_set_callback(KeepErrors);
  // Standard error shares Norvale's pipe with the answers: a library that
  // writes there anyway must not break the framing.
  int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (devnull >= 0) {
    ::dup2(devnull, STDERR_FILENO);
    ::close(devnull);
  }

  char* line = nullptr;
  size_t capacity = 0;
  ssize_t n;
  while ((n = ::getdelim(&line, &capacity, '\0', stdin)) > 0) {
    // The last request may lack its NUL at the end of input.
    std::string path(line, static_cast<size_t>(n));
    if (!path.empty() && path.back() == '\0') path.pop_back();
    if (!Answer(Probe(path))) break;
  }
  std::free(line);
  return 0;
}
