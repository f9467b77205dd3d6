#pragma once
// Which of the game's ways out lead somewhere in this build. A button that opens a page, the
// store, a mail or the promotion service is shown only when its address is configured: the
// desktop package and the web page ship with none, and a child alone with the game must not
// meet a button that opens a browser on nothing, a white page or an error page it cannot leave.
// With the addresses given (a build for the maker's services, or --set at run time) every
// button is there and acts as before.
namespace eng {
class Node;
}

class ServiceLinks {
  public:
    ServiceLinks() = delete;

    static bool sticker();    // page.sticker: the menu's sticker shop
    static bool rate();       // store.prefix: the store's page of this app (rate, review)
    static bool moreApps();   // page.more: the maker's catalogue page (settings, side panel tab)
    static bool mail();       // mail.address: the maker's mail (settings)
    static bool facebook();   // page.facebook
    static bool twitter();    // page.twitter
    static bool promotion();  // catalogue.base: the promotion service's pictures and clicks

    // Shows `n` only when `configured`; a hidden button takes no tap and no focus.
    static void showOnlyIf(eng::Node* n, bool configured);
};
