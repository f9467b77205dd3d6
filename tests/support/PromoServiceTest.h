#pragma once
// A test of the promotion pieces against the catalogue service on 127.0.0.1: the in-process
// harness (its own writable folder, named by `tag`) with the catalogue base pointed at the
// server and an empty first scene running.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CatalogueServer.h"
#include "PromoHarness.h"

class PromoServiceTest : public ::testing::Test {
  protected:
    explicit PromoServiceTest(std::string tag) : tag_(std::move(tag)) {}
    void SetUp() override {
        h = std::make_unique<PromoHarness>(tag_);
        eng::BuildSettings::set("catalogue.base", server.base());
        h->startEmpty();
    }
    void TearDown() override { h.reset(); }
    // The pictures' folder of the writable folder, with its separator.
    std::string pictures() const { return h->writable() + "internal/"; }

    CatalogueServer server;
    std::unique_ptr<PromoHarness> h;

  private:
    std::string tag_;
};
