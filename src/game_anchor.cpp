// Keeps zv_game a real library while its folders are still filling up.
namespace zv::game { int anchor = 0; }
