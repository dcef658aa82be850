// The sysop's side of the console of headless nodes, run in the door folder:
// rangedoor /WHO lists the running nodes on standard output, and rangedoor
// /WATCH n attaches the terminal to one node until the sysop detaches or the
// node ends. Neither trusts nodes/ or a socket the platform has not checked
// first, and neither waits more than a second for a door. Each returns the
// program's exit code.
#pragma once

#include <string>

int watchWho();
int watchNode(const std::string& node);
