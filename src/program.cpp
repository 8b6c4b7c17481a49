#include "main.hpp"

int main() { return mw::app_main(); }
