// A game file that reaches for Bullet directly: it must not compile.
#include <btBulletDynamicsCommon.h>

float probeBullet() { return btVector3(1, 2, 3).length(); }
