#pragma once

#include <string>

// Makes a text safe to put inside rich text: what a program printed or a
// folder is called must show as written, never as markup.
std::string HtmlEscape(const std::string& text);

// A link as rich text: <a href="url">text</a>, both parts escaped.
std::string HtmlLink(const std::string& url, const std::string& text);
