-- Item expressions.
--
-- Class starting kits, the inventories of creatures and townsfolk, level spawn lists
-- and shop shelves name their random items with a call to one of the functions
-- below, for example
--     randomItem({['desiredItemTypes'] = defaultItemTypeDistribution, minGoodness = 0, maxGoodness = 6})
--     weapon(2, 8)
--     itemOfTypes({'Ring', 'Amulet'}, 4, 12)
--     shopItem('alchemist', 0, 6)
-- Every function returns an Item. The draws come from itmCreateRandomItem, so the
-- n-th item of a game is the same item after loading a save.

-- How often each kind of item turns up when nothing narrower is asked for.
defaultItemTypeDistribution = {
  Weapon = 14, Armour = 8, Shield = 4, Helmet = 4, Gauntlets = 3, Boots = 3, Cloak = 3,
  Ring = 2, Amulet = 2, Potion = 10, Scroll = 8, Wand = 2, Book = 1,
  Arrows = 3, Bolts = 2, Food = 6, Herb = 2, Gem = 2, Jewelry = 1,
}

-- What each kind of shop puts on its shelves.
shopItemTypes = {
  weaponsmith = { Weapon = 10, Arrows = 3, Bolts = 2, Shield = 1 },
  armourer = { Armour = 6, Shield = 4, Helmet = 4, Gauntlets = 3, Boots = 3 },
  alchemist = { Potion = 10, Herb = 4, Elixir = 1 },
  scribe = { Scroll = 8, Book = 2, Wand = 1 },
  jeweller = { Ring = 4, Amulet = 4, Gem = 3, Jewelry = 3 },
  general = { Food = 6, Cloak = 2, Boots = 2, Arrows = 2, Potion = 2, Weapon = 1 },
}

-- The draw itself; options as itmCreateRandomItem reads them: desiredItemTypes,
-- minGoodness, maxGoodness, canBeUnique, canBeCursed, forceUnique.
function randomItem(options)
  return itmCreateRandomItem(options or {})
end

local function checkGoodness(caller, minGoodness, maxGoodness)
  if type(minGoodness) ~= 'number' or type(maxGoodness) ~= 'number' then
    error(caller .. ': the goodness range must be two numbers', 3)
  end
end

-- Item types as itmCreateRandomItem wants them: a table of names and weights, or a
-- list of names that all weigh the same.
local function typeWeights(caller, types)
  if type(types) ~= 'table' then
    error(caller .. ': the item types must be a table', 3)
  end
  if #types == 0 then return types end
  local weights = {}
  for _, name in ipairs(types) do weights[name] = 1 end
  return weights
end

-- A random item of some types; options may add canBeUnique, canBeCursed, forceUnique.
function itemOfTypes(types, minGoodness, maxGoodness, options)
  checkGoodness('itemOfTypes', minGoodness, maxGoodness)
  local o = {}
  for k, v in pairs(options or {}) do o[k] = v end
  o.desiredItemTypes = typeWeights('itemOfTypes', types)
  o.minGoodness = minGoodness
  o.maxGoodness = maxGoodness
  return randomItem(o)
end

-- Anything at all, weighted as defaultItemTypeDistribution; what creatures carry.
function treasure(minGoodness, maxGoodness)
  return itemOfTypes(defaultItemTypeDistribution, minGoodness, maxGoodness,
                     { canBeUnique = true, canBeCursed = true })
end

function weapon(minGoodness, maxGoodness)
  return itemOfTypes({ Weapon = 1 }, minGoodness, maxGoodness)
end

function armour(minGoodness, maxGoodness)
  return itemOfTypes(shopItemTypes.armourer, minGoodness, maxGoodness)
end

function jewellery(minGoodness, maxGoodness)
  return itemOfTypes({ Ring = 1, Amulet = 1 }, minGoodness, maxGoodness)
end

function potion(minGoodness, maxGoodness)
  return itemOfTypes({ Potion = 1 }, minGoodness, maxGoodness)
end

function scroll(minGoodness, maxGoodness)
  return itemOfTypes({ Scroll = 1 }, minGoodness, maxGoodness)
end

function wand(minGoodness, maxGoodness)
  return itemOfTypes({ Wand = 1 }, minGoodness, maxGoodness)
end

function food()
  return itemOfTypes({ Food = 1 }, 0, 5, { canBeCursed = false })
end

function ammunition()
  return itemOfTypes({ Arrows = 2, Bolts = 1 }, 0, 0, { canBeCursed = false })
end

-- A unique item of any kind not found yet in this game (or the keepsake once none
-- is left in the goodness range).
function uniqueItem(minGoodness, maxGoodness)
  checkGoodness('uniqueItem', minGoodness, maxGoodness)
  return randomItem({ minGoodness = minGoodness, maxGoodness = maxGoodness, forceUnique = true })
end

-- Stock for a kind of shop (a key of shopItemTypes). Shop wares are never cursed.
function shopItem(kind, minGoodness, maxGoodness)
  local types = shopItemTypes[kind]
  if types == nil then
    error('shopItem: there is no kind of shop called ' .. tostring(kind), 2)
  end
  return itemOfTypes(types, minGoodness, maxGoodness, { canBeCursed = false })
end

-- One exact item by its texts: the full name, the name the player sees (the full
-- name when left out) and a tag.
function namedItem(fullName, visibleName, tag)
  local item = Item.new()
  item.fullName = fullName
  item.visibleName = visibleName or fullName
  item.tag = tag or 0
  return item
end
