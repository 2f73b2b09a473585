/*
 * Drives the shop through its handler and buttons and checks three things together: the keys in
 * the store, the texture on the shared materials, and the buy or select button on the page. A
 * CustomSelected call previews an item and makes its number current; the Buy, Selected and
 * SaveSelected calls then act on that number, so the preview has to come first. The current rider
 * number is static and survives from one shop to the next, whereas the current bicycle belongs to
 * the handler. Stored choices are read when the shop is created.
 */
#include <gtest/gtest.h>

#include "../frontend/frontend_test_support.hpp"
#include "content/shop_materials.hpp"
#include "game/core/keys.hpp"
#include "game/shop/store_handler.hpp"

namespace vr::test {
namespace {

using game::StoreHandler;

// Ownership is one string per item number, under separate keys for riders and bicycles. The values
// differ too: riders are stored as "Unlocked", bicycles as "Unlock", so the two must not be
// swapped in a test.
std::string riderKey(int n) { return keys::indexed(keys::CharacterIsUnlock, n); }
std::string cycleKey(int n) { return keys::indexed(keys::CycleIsUnlock, n); }

class ShopTest : public MenuTest {
protected:
    // Fill the store before calling this, since the saved choices are taken over when the shop is
    // created.
    void openShop() {
        openMenu();
        shop = StoreHandler::Instance();
        ASSERT_TRUE(shop);
    }
    // What a page shows: buy (with its price label) or select. `item` is "Character" or "Cycle".
    void expectOffer(const std::string& item, bool forSale, const std::string& price) {
        EXPECT_EQ(obj("Buy" + item + "Button").activeSelf(), forSale) << item;
        EXPECT_EQ(obj(item + "PriceText").activeSelf(), forSale) << item;
        EXPECT_EQ(obj("Select" + item + "Button").activeSelf(), !forSale) << item;
        // An owned item has its price label hidden, so the label's text is not compared then; this
        // is why the price may be left out below.
        if (forSale) {
            EXPECT_EQ(obj(item + "PriceText").get<ui::Text>()->text, price) << item;
        }
    }
    void expectRiderOffer(bool forSale, const std::string& price = {}) { expectOffer("Character", forSale, price); }
    void expectCycleOffer(bool forSale, const std::string& price = {}) { expectOffer("Cycle", forSale, price); }
    std::string riderTexture() { return content::riderMaterial()->mainTexture; }
    std::string cycleTexture() { return content::bicycleMaterial()->mainTexture; }

    // Null until openShop() has run.
    StoreHandler* shop = nullptr;
};

TEST_F(ShopTest, FreshInstallOwnsAndShowsRiderAndBicycleZero) {
    openShop();
    EXPECT_EQ(store().getString(riderKey(0)), "Unlocked");
    EXPECT_EQ(store().getString(cycleKey(0)), "Unlock");
    // Items not owned have no key at all, rather than a key with some other value.
    for (int n = 1; n < 5; ++n) {
        EXPECT_FALSE(store().hasKey(riderKey(n)));
        EXPECT_FALSE(store().hasKey(cycleKey(n)));
    }
    EXPECT_EQ(StoreHandler::CurrentCharacter, 0);
    EXPECT_EQ(shop->CurrentCycle, 0);
    EXPECT_EQ(riderTexture(), "rider_0");
    EXPECT_EQ(cycleTexture(), "bicycle_0");
    expectRiderOffer(false);
    expectCycleOffer(false);
}

TEST_F(ShopTest, TheStoredChoiceIsRestoredWhenTheShopIsCreated) {
    store().setInt(keys::CurrentSelectedCharacter, 3);
    store().setInt(keys::CurrentSelectedCycle, 2);
    store().setString(riderKey(3), "Unlocked");
    store().setString(cycleKey(2), "Unlock");
    StoreHandler::CurrentCharacter = 4;  // left over from an earlier visit
    openShop();
    EXPECT_EQ(StoreHandler::CurrentCharacter, 3);
    EXPECT_EQ(shop->CurrentCycle, 2);
    EXPECT_EQ(shop->selectedcharacterTex, 3);
    EXPECT_EQ(shop->selectedcycleTex, 2);
    EXPECT_EQ(riderTexture(), "rider_3");
    EXPECT_EQ(cycleTexture(), "bicycle_2");
}

TEST_F(ShopTest, BuyingAtExactlyTheBalanceAndOneCoinShort) {
    struct Case {
        int balance;
        bool bought;
        int after;
    };
    for (Case c : {Case{500, true, 0}, Case{499, false, 499}, Case{-20, false, -20}}) {
        // The first round buys rider 1, so without this reset the 499 round would find it already
        // owned and have nothing to refuse.
        store().resetForTests();
        store().setInt(keys::Score, c.balance);
        openShop();
        shop->CustomSelectedCharacter(1);  // 500 coins
        shop->BuyCharacter();
        // The price may equal the balance: 500 - 500 leaves 0 and the rider is owned. With 499 or
        // -20 the balance stays as it was and only the rider's own notice appears.
        EXPECT_EQ(store().getInt(keys::Score), c.after) << c.balance;
        EXPECT_EQ(store().hasKey(riderKey(1)), c.bought) << c.balance;
        EXPECT_EQ(obj("NotEnoughCharacter").activeSelf(), !c.bought) << c.balance;
        EXPECT_FALSE(obj("NotEnoughCycle").activeSelf());
        expectRiderOffer(!c.bought, ":500");
        EXPECT_EQ(obj("CoinsText").get<ui::Text>()->text, std::to_string(c.after));
        // Buying never chooses.
        EXPECT_FALSE(store().hasKey(keys::CurrentSelectedCharacter));
    }
}

TEST_F(ShopTest, BuyingABicycleWritesItsOwnKeyAndValue) {
    store().setInt(keys::Score, 1000);
    openShop();
    shop->CustomSelectedCycle(2);  // 800 coins
    shop->BuyCycle();
    EXPECT_EQ(store().getInt(keys::Score), 200);
    EXPECT_EQ(store().getString(cycleKey(2)), "Unlock");
    expectCycleOffer(false);
    EXPECT_FALSE(store().hasKey(keys::CurrentSelectedCycle));
    shop->SaveSelectedCycle();
    EXPECT_EQ(store().getInt(keys::CurrentSelectedCycle), 2);
}

TEST_F(ShopTest, PreviewingALockedBicycleAndLeavingThePreview) {
    // Bicycle 1 is owned and stored as the choice before the shop exists, which makes it the one a
    // locked preview falls back to.
    store().setString(cycleKey(1), "Unlock");
    store().setInt(keys::CurrentSelectedCycle, 1);
    openShop();
    shop->CustomSelectedCycle(3);
    EXPECT_EQ(cycleTexture(), "bicycle_3");
    // The preview must reach each renderer of the bicycle, not just the content material read by
    // cycleTexture().
    for (auto& r : shop->CycleRend) EXPECT_EQ(r->sharedMaterial->mainTexture, "bicycle_3");
    expectCycleOffer(true, ":1200");

    // A choice saved since does not move the fallback: it is the one stored when the shop was created.
    shop->CustomSelectedCycle(0);
    shop->SaveSelectedCycle();
    shop->CustomSelectedCycle(3);
    // Bicycle 3 is not owned, so the texture returns to 1 while the current number stays 3.
    shop->SelectedCycles();
    EXPECT_EQ(cycleTexture(), "bicycle_1");
    EXPECT_EQ(shop->CurrentCycle, 3);
    expectCycleOffer(false);
}

TEST_F(ShopTest, LeavingALockedRiderPreviewStillLetsItsNumberBeChosen) {
    openShop();
    shop->CustomSelectedCharacter(4);
    EXPECT_EQ(riderTexture(), "rider_4");
    shop->SelectedCharacters();
    // The logged word tells which branch ran: "outer" for a rider that is not owned, "if" for an
    // owned one. The log is searched for a substring, so a new message containing "if" on this
    // path would fail the next check.
    EXPECT_TRUE(log::contains("outer"));
    EXPECT_FALSE(log::contains("if"));
    EXPECT_EQ(riderTexture(), "rider_0");
    EXPECT_EQ(StoreHandler::CurrentCharacter, 4);
    expectRiderOffer(false);  // the select button shows
    // What gets saved is the current number, 4, and not the rider whose texture is showing, 0.
    shop->SaveSelectedCharacter();
    EXPECT_EQ(store().getInt(keys::CurrentSelectedCharacter), 4);

    // An owned preview keeps its own texture.
    log::clear();
    store().setString(riderKey(2), "Unlocked");
    shop->CustomSelectedCharacter(2);
    shop->SelectedCharacters();
    EXPECT_TRUE(log::contains("if"));
    EXPECT_EQ(riderTexture(), "rider_2");
}

TEST_F(ShopTest, UnlockAllOwnsItemsZeroToFourFromTheNextPreview) {
    openShop();
    shop->CustomSelectedCycle(4);
    expectCycleOffer(true, ":1600");
    shop->UnlockAllCycle();
    expectCycleOffer(true, ":1600");  // not refreshed by itself
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(store().getString(cycleKey(n)), "Unlock");
        // Ownership is looked up again on each preview, which is what turns the offer from buy to
        // select.
        shop->CustomSelectedCycle(n);
        expectCycleOffer(false);
    }
    shop->UnlockAllCharacter();
    for (int n = 0; n < 5; ++n) EXPECT_EQ(store().getString(riderKey(n)), "Unlocked");
    EXPECT_FALSE(store().hasKey(riderKey(5)));
}

TEST_F(ShopTest, PagesSwapWithTheCombinedView) {
    openShop();
    // Opening the rider page hides the combined view, and either Back button brings that view
    // back.
    menu().EnablePanel(1);
    click("CustomizeRiderButton");
    EXPECT_TRUE(active("RiderPage"));
    EXPECT_FALSE(active("CombinedObject"));
    click("RiderPageBack");
    EXPECT_FALSE(active("RiderPage"));
    EXPECT_TRUE(active("CombinedObject"));
    click("CustomizeBicycleButton");
    EXPECT_TRUE(active("BicyclePage"));
    click("BicyclePageBack");
    EXPECT_FALSE(active("BicyclePage"));
    EXPECT_TRUE(active("CombinedObject"));
}

TEST_F(ShopTest, ItemNumbersOutsideTheShopAreIgnored) {
    store().setInt(keys::Score, 100000);
    openShop();
    // A valid rider is chosen first, so that an ignored call shows as 2 staying current.
    shop->CustomSelectedCharacter(2);
    // 5 is the first number past the end of 0 to 4, and -1 the last one before its start.
    for (int bad : {5, -1, 1000}) {
        log::clear();
        shop->CustomSelectedCharacter(bad);
        shop->CustomSelectedCycle(bad);
        EXPECT_TRUE(log::contains("rider " + std::to_string(bad) + " is outside the shop's 5 riders; ignored"));
        EXPECT_TRUE(log::contains("bicycle " + std::to_string(bad) + " is outside the shop's 5 bicycles; ignored"));
    }
    EXPECT_EQ(StoreHandler::CurrentCharacter, 2);
    EXPECT_EQ(riderTexture(), "rider_2");

    // A price list shorter than the textures: the item without a price is not in the shop.
    shop->CharacterPrice.pop_back();
    shop->CustomSelectedCharacter(4);
    EXPECT_EQ(StoreHandler::CurrentCharacter, 2);

    // The process-wide rider number moved out of range by hand: nothing is read or sold.
    StoreHandler::CurrentCharacter = 9;
    // Setting the static directly skips the range check in CustomSelectedCharacter(), so these
    // three methods each have to check the number before using it as an index. The untouched
    // balance and the missing key 9 show that they did.
    shop->StatusUpdateCharacter();
    shop->BuyCharacter();
    shop->SelectedCharacters();
    EXPECT_EQ(store().getInt(keys::Score), 100000);
    EXPECT_FALSE(store().hasKey(riderKey(9)));
}

TEST_F(ShopTest, AStoredChoiceOutsideTheShopShowsItemZero) {
    // One number lies above the range and one below it; both fall back to item 0, each with its
    // own log line.
    store().setInt(keys::CurrentSelectedCharacter, 12);
    store().setInt(keys::CurrentSelectedCycle, -3);
    openShop();
    EXPECT_EQ(StoreHandler::CurrentCharacter, 0);
    EXPECT_EQ(shop->CurrentCycle, 0);
    EXPECT_EQ(riderTexture(), "rider_0");
    EXPECT_TRUE(log::contains("the stored rider choice 12 is not in the shop"));
    EXPECT_TRUE(log::contains("the stored bicycle choice -3 is not in the shop"));
    EXPECT_EQ(store().getInt(keys::CurrentSelectedCharacter), 12);  // kept as stored
}

TEST_F(ShopTest, ANegativePriceSellsNothing) {
    // The balance is 647 below the largest 32-bit int, 2147483647. Subtracting a price of -1000
    // would add 1000 coins and overflow, so the sale has to be refused before any arithmetic.
    store().setInt(keys::Score, 2147483000);
    openShop();
    // The price list belongs to the handler, so it can be changed only once the shop is open, and
    // the purchase reads the changed value.
    shop->CharacterPrice[3] = -1000;
    shop->CustomSelectedCharacter(3);
    shop->BuyCharacter();
    EXPECT_EQ(store().getInt(keys::Score), 2147483000);
    EXPECT_FALSE(store().hasKey(riderKey(3)));
    EXPECT_TRUE(log::contains("rider 3 has a negative price (-1000); not sold"));
}

}  // namespace
}  // namespace vr::test
