/*
 * Entry point: hands the arguments to mw::app_main and returns its result.
 */
#include "main.hpp"

int main(int argc, char** argv) { return mw::app_main(argc, argv); }
