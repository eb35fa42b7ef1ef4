#pragma once

// Web addresses Norvale shows or opens. Kept in one place so a change of site
// is one edit, and so tests can tell Norvale's own links from anything else.
namespace links {

// The product's home page (the About box's first line).
inline constexpr const char* kHomePage = "https://www.tarnwick.example/norvale/";
// Tarnwick, the maker.
inline constexpr const char* kMakerSite = "https://www.tarnwick.example/";
// Where the converter's source code, licence texts and build instructions are:
// Norvale runs Debian's ffmpeg, so that is Debian's source package page.
inline constexpr const char* kConverterSource = "https://packages.debian.org/source/bookworm/ffmpeg";
// The converter's own project page.
inline constexpr const char* kFFmpegProject = "https://ffmpeg.org/";
// The product's page on the social network the main window's badge names.
inline constexpr const char* kSocialPage = "https://www.facebook.com/norvale.example";
// Download page of Orvex, the maker's media player.
inline constexpr const char* kOrvexDownload = "https://www.tarnwick.example/orvex/download/";

}  // namespace links
