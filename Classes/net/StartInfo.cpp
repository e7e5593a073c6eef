/*
 * Defines the start notices, with the flags off at launch.
 */
#include "net/StartInfo.h"

bool StartInfo::IsShow = false;
std::string StartInfo::NoticeText;
bool StartInfo::IsUpdate = false;
int StartInfo::AppVersion = 0;
bool StartInfo::IsMTShow = false;
