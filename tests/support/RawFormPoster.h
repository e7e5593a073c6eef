#pragma once

#include <string>

// Posts a form body exactly as given, with the game's one Content-Type
// header, on one reused libcurl handle: the plain baseline the request channel
// is measured against, and a way for tests to set up accounts on the dev stack.
class RawFormPoster {
public:
    struct Reply {
        bool transportSucceeded = false;
        long status = 0;
        std::string body;
    };

    RawFormPoster();
    ~RawFormPoster();
    RawFormPoster(const RawFormPoster&) = delete;
    RawFormPoster& operator=(const RawFormPoster&) = delete;

    Reply post(const std::string& url, const std::string& body);

private:
    void* m_curl = nullptr;       // CURL*
    void* m_headerList = nullptr; // curl_slist*
};
