#include "rifle/score_manager.hpp"

#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"

int ScoreManager::Score = 0;

ZV_REGISTER(ScoreManager) { b.staticField("Score", &ScoreManager::Score); }

ZV_STATIC_RESET { ScoreManager::Score = 0; }
