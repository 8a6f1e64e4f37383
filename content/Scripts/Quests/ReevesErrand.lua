-- The errand of Reeve Aldmar (quest data 200: 1 asked, 2 the hermit found well).
function getQuestTitle()
    return "The reeve's errand"
end

function getQuestStatus()
    if quGetQuestData(200) >= 2 then
        return "Old Ebbe is well. Go back to Reeve Aldmar in Dravimoor and tell her."
    end
    return "Reeve Aldmar asked you to look in on Old Ebbe, the hermit who lives in the marsh south of " ..
           "the river. He has not come to market for five weeks."
end
