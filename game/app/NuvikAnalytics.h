#pragma once
// Screens and events for the analytics services the host wraps. Every scene reports its class
// name with logScreen when it is set up. No state here: the host keeps the event parameters.
#include <string>

class NuvikAnalytics {
  public:
    NuvikAnalytics() = delete;

    static void logScreen(const char* name);
    static void logAction(const char* category, const char* action);
    static void logEvent(std::string name);
    static void addEvent(std::string key, std::string value);
    static void addEvent(std::string key, int value);
};
