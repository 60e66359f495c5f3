// The game's store page and its maker's page: the menu's rate and like
// buttons, the more-apps panel and the share text point there.
#pragma once

namespace links {

inline constexpr const char* kStorePage = "https://play.google.com/store/apps/details?id=com.zarvenko.sniper";
inline constexpr const char* kDeveloperPage = "https://play.google.com/store/apps/developer?id=Zarvenko+Games";

}  // namespace links
