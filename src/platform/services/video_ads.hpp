// The video-ad service: full-screen video adverts by placement name. It is
// initialised once with the game's id; a placement is ready when a video has
// been fetched for it; showing one ends with a result handed to the caller's
// callback on the main loop, at the start of a later frame.
#pragma once

#include <functional>
#include <string>

namespace zv {

// The values 0, 1, 2 are the network's own.
enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };
const char* showResultName(ShowResult r);

struct ShowOptions {
  std::function<void(ShowResult)> resultCallback;  // may be empty
};

class VideoAdService {
 public:
  virtual ~VideoAdService() = default;
  virtual bool isInitialized() const = 0;
  virtual void initialize(const std::string& gameId, bool testMode) = 0;
  // An empty placement is the default one.
  virtual bool isReady(const std::string& placementId = {}) const = 0;
  // Not ready (or another advert on screen): the callback gets Failed.
  virtual void show(const std::string& placementId = {}, ShowOptions options = {}) = 0;
};

}  // namespace zv
