/*
 * Forwards the command line to dv::run and returns its status.
 */
#include "main/run.hpp"

int main(int argc, char** argv) { return dv::run(argc, argv); }
