// The menu header: where its title goes, its party row and marker, its money label.
#include <gtest/gtest.h>

#include <memory>

#include "render/Renderer.h"
#include "rpg/Party.h"
#include "ui/UIImages.h"
#include "views/widgets/UIMenuHeader.h"
#include "ui/UIText.h"
#include "ui/UIView.h"
#include "views/ViewsTestSupport.h"

namespace {

// Each test gets a fresh party and a 400 by 32 header in a view of the fixture's engine.
class MenuHeader : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty party is installed before the header is built, so no party state carries over
        // from another test.
        drav::setParty(std::make_unique<drav::PartyData>());
        header = std::make_shared<drav::UIMenuHeader>(view);
        header->setSize(400, 32);
    }

    drav::test::ViewsFixture fixture;
    // Built from fixture.ui(), so fixture must stay declared above it, because members are
    // initialised in declaration order.
    drav::UIView view{fixture.ui()};
    std::shared_ptr<drav::UIMenuHeader> header;
};

TEST_F(MenuHeader, TitleMovesRightOfAPortrait) {
    header->setTitle("Alone");
    EXPECT_EQ(header->titleLabel->x, 4);
    // A 32-wide portrait moves the title from x 4 to x 44, 40 further right.
    header->setPortrait(drav::SpriteDef{0, 0, 0, 32, 32});
    EXPECT_EQ(header->titleLabel->x, 44);
}

TEST_F(MenuHeader, MarkerOnlyOnAMemberOfTheParty) {
    drav::getParty().setupNewParty(0, "Solo", true);
    // Only slot 0 is set up, so selecting slot 3 hides the marker but not the one member image,
    // and passing false then hides the images.
    header->selectMember(true, 0);
    EXPECT_TRUE(header->selectionMarker->visible);
    ASSERT_EQ(header->memberImages.size(), 1u);
    header->selectMember(true, 3);
    EXPECT_FALSE(header->selectionMarker->visible);
    EXPECT_TRUE(header->memberImages[0]->visible);
    header->selectMember(false, 0);
    EXPECT_FALSE(header->memberImages[0]->visible);
}

TEST_F(MenuHeader, MoneyLabelFollowsThePartysMoney) {
    header->createInfoLabel();
    drav::getParty().money = 250;
    // The label is checked after each draw, which is where it picks up the party's money.
    header->draw(fixture.platform().recording, {0, 0});
    EXPECT_EQ(header->infoLabel->getText(), "250 gold");
    drav::getParty().money = 0;
    header->draw(fixture.platform().recording, {0, 0});
    EXPECT_EQ(header->infoLabel->getText(), "0 gold");
    // A screen's own text stays while the money does not change.
    header->infoLabel->setText("Trainer");
    header->draw(fixture.platform().recording, {0, 0});
    EXPECT_EQ(header->infoLabel->getText(), "Trainer");
}

}  // namespace
