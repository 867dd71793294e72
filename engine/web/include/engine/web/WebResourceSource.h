#pragma once
// Content files of a web page: the site's res/ folder, served by the page's
// file store (the loader downloads the files the first screen needs before
// the game starts and the rest right after). A file asked for before it
// arrived is fetched there and then with a synchronous request, so no picture
// is ever missing; the page counts those as late.
//
// Paths are the content paths FileUtils makes under the resource root "/res":
// "/res/a.png" is the site's "res/a.png".

#include "engine/storage/ResourceSource.h"

namespace engine::web {

class WebResourceSource : public ResourceSource {
 public:
  bool isFile(const std::string& path) override;
  std::optional<std::uintmax_t> fileSize(const std::string& path) override;
  std::optional<std::vector<unsigned char>> read(const std::string& path) override;
};

}  // namespace engine::web
