#!/usr/bin/env python3
"""Writes the game's string table, data/properties/strings.xml.

The game finds its texts by number (the entry's place in the file), so this
script lays out every entry 0 to 1296 in order: the texts below, the mission
and stage names, the trophies with their attributes, the help pages and the
credits. Run it after changing a text and commit both:

    python3 tools/stringsgen.py            # rewrites data/properties/strings.xml
    python3 tools/stringsgen.py --check    # fails when the file is not what it writes
"""

import os
import sys
from xml.sax.saxutils import escape, quoteattr

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "data", "properties", "strings.xml")
COUNT = 1297

# Numbered texts. A value is the text, or (text, {attributes}); an id name
# other than the number can be given as the attribute "id".
T = {}


def put(first, *texts):
    for i, text in enumerate(texts):
        assert first + i not in T, first + i
        T[first + i] = text


# --- common buttons and the options dialog ---------------------------------
put(0, ("OK", {"id": "Ok"}), ("Cancel", {"id": "Cancel"}), ("Yes", {"id": "Yes"}), ("No", {"id": "No"}))
put(4, "Back", "Connection error")
put(6, (",", {"id": "DigitGroup"}))
# 8 labels the trophy screen's back button (to the main menu).
# 7 separates the parts of the replay panel's playback time.
put(7, ":", "Main Menu",
    "Loading...",
    "Pause", "Catching up...", "PAUSED",
    "Your graphics card may draw Glimmerfall slowly with 3D acceleration. Turn it on anyway?",
    "Balls left: %s1", "Bonus Ball!")
put(16, ("Level Complete!", {"local": "1"}), ("Mission Complete!", {"local": "1"}),
    # The bonus meter's label sits at the meter's x + 67, y 11: moved under
    # the fill (x + 3 .. x + 65, y 7 .. 19), centred on it, so that no fill
    # covers it and it stays inside the meter's 96 x 30 back. The full
    # meter's text (at x + 11, y 4) takes the label's place there.
    ("Bonus", {"local": "1", "xoff": "-52", "yoff": "12"}),
    ("Free Ball!", {"local": "1", "xoff": "-7", "yoff": "19"}),
    ("Challenge", {"local": "1", "xoff": "0", "yoff": "0"}),
    ("Round", {"local": "1", "xoff": "0", "yoff": "0"}))
put(22, "Last Ball!", "Extra Ball!", "Leave",
    "%s1 now? The game in progress will be lost.", "Keep Playing")
put(27, "Leave this challenge run for the main menu?", "Leave the Challenge?",
    "Give up this run and start a new challenge from the first level?", "End Challenge?", "Shot %s1",
    "Level %s1 of %s2", "Duel", "Who are you playing against?", "Same Computer", "Network",
    "Play Online", "Network duels send your moves straight to the other player. Make sure your firewall lets Glimmerfall through.",
    "Please choose a name your opponent will see.")
put(40, "%s1 is ready to shoot. Take your turn?", "Shoot", "%s1 is ready for the next level. Go on?", "Next Level",
    "Waiting for %s1...", "Connected to %s1", "Players", "Server...", "Connect to a Friend",
    "Both players type the other's address and press Connect: type your friend's address below, "
    "and give them your address to type on their computer.", "Connect", "Copy", "Finding your address...",
    "Your address could not be found.", "Internet address:", "Local address:", "Connection Lost",
    "The connection to %s1 was lost.", "Please type an address.", "The address %s1 could not be found.",
    "Connecting", "Waiting for the other player: they must type your address and press Connect too.", "No network port is free for Glimmerfall.",
    "The other player runs a different version of Glimmerfall.", "Address Server",
    "Choose the server that tells you your internet address.", "%s1: %s2", "Ready", "Choosing...", "Watching a replay", "Ready!",
    "Waiting for %s1 to choose power-ups.", "%s1 is watching a replay.", "%s1 is choosing power-ups.",
    "%s1 chooses the power-ups.", "Fast-forwarding to catch up...", "Duel Over", "Play another duel?",
    "%s1 wants a rematch!", "Waiting", "Waiting for %s1 to answer...", "No Rematch",
    "%s1 does not want to play again.", "Rematch", "Not Now")
put(85, "Network tip: ", "Press Enter to chat with your opponent.",
    "Your opponent sees every shot you take, as you take it.",
    "Both players must press Ready before the next level starts.", "Your microphone is on: your opponent hears what you say.")
put(90, "Sound", "Music", "Voice chat", "Main Menu", "Help", "Credits", "Story")
put(97, "Out of Balls", "You are out of balls!", "Don't give up: every try teaches the level a little better.",
    "Try Again")
put(101, "It's a Draw!", "%s1 Wins!", "%s1:", "Round %s1", "%s1 won, %s2 lost", "%s1 won, %s2 lost, %s3 drawn",
    "Challenge Results",
    "Player", "Score", "Level", "Challenge Over", "Challenge Complete!",
    "You finished every level of the challenge!\nWell played.", "Rank", "Replay", "New Challenge",
    "Best shots:", "Best score:", "%s1, perfect", "(new)")
# 121-134 are the framework's options texts (title, main menu, help, credits,
# full screen, 3D, music, sound, and its three messages); 135-151 the game's.
put(121, "Options", "Main Menu", "Help", "Credits", "Full Screen", "3D Acceleration", "Music Volume",
    "Sound Effects", "No Windowed Mode",
    "A window is only possible when the desktop uses 16-bit or 32-bit colour and the window fits on it.",
    "Not Supported", "3D acceleration cannot be switched on: this graphics card does not support it.",
    "Warning", "This graphics card may not support 3D acceleration fully. Switch it off if the game runs slowly.")
put(135, "Keep proportions on wide screens", "High-resolution pictures", "Contrast", "Voice Chat",
    "Controls...", "Map", "Watch Replay", "Hints reset", "All hints will show again.", "Choose Power-ups",
    "Restart Level", "Restart Mission", "End Challenge",
    "Can't Change Now", "Power-ups can be changed only before the first shot.", "Reset Hints",
    "Show every hint again from the start?")
# The control dialog: 155 is its option, 156-160 the five steering choices
# in the order the dialog numbers them (up and down, left and right,
# either way, face the pointer, point at it), 161-165 the five mouse speeds,
# 167-171 the choices' hints and 172 the option's.
put(152, "Controls", "Steering", "Mouse speed", "Keep the pointer near the centre",
    "Mouse up and down", "Mouse left and right", "Mouse in any direction", "Paddle faces the pointer",
    "Paddle end points at the pointer", "Slowest", "Slow", "Normal", "Fast", "Fastest", "Keyboard Help",
    "Move the mouse up and down to turn the paddle.", "Move the mouse left and right to turn the paddle.",
    "Move the mouse up or left to turn one way, down or right to turn the other.",
    "The front of the paddle turns to face the mouse pointer.",
    "One end of the paddle turns to point at the mouse pointer.",
    # The option keeps the pointer near the centre for every choice, but
    # only the three mouse choices then turn by the mouse's movement: the
    # two paddle choices aim at the pointer as seen from the centre.
    "Ticked: the pointer stays near the centre of the screen instead of roaming. With a Mouse choice the "
    "paddle then turns by how far the mouse moves; with a Paddle choice it turns towards the pointer as seen "
    "from the centre of the screen.")
# 174-186 are the profile dialogs' texts, in the order the profile manager
# takes them: delete title, its text, Delete, Rename, missing-name title and
# text, name-conflict title and text, the name dialog's line, its rename and
# new-player titles, the player list's title and its new-player button.
put(173, "Player", "Delete Player?", "Delete the player %s1 and all of their progress?", "Delete", "Rename",
    "Enter a Name", "Type a name to make a new player; each player keeps their own progress.",
    "Name Taken", "That name is already taken.", "Please enter your name.", "Rename Player",
    "New Player", "Who's playing?", "New Player...")
put(187, "Delete Address", "Delete %s1 (%s2) from your list?", "Delete", "Rename", "Name for this address:",
    "Rename Address", "Saved Addresses", "Most recent first", "By name")
put(196, "Your game was saved.", "Saving...", "Loading...", "Please wait", "Done", "Error",
    "Could not write %s1.", "Could not read %s1.", "Version %s1", "Unknown", "Glimmerfall")
put(207, "3D acceleration does not work on this computer, so Glimmerfall draws in software.",
    "Glimmerfall will now test 3D acceleration. If the screen stays black, wait ten seconds.",
    "3D acceleration is switched on.", "Glimmerfall has to stop",
    "Glimmerfall needs a screen of thousands of colours or more.")
put(212, ("Adventure", {"id": "Adventure"}), ("Relax", {"id": "Relax"}), ("Challenge", {"id": "Challenges"}),
    ("Duel", {"id": "Duel"}), ("Trophies", {"id": "Trophies"}), ("Replays", {"id": "Replays"}),
    ("Options", {"id": "Options"}), ("Quit", {"id": "Quit"}), ("Change Player", {"id": "ChangePlayer"}),
    ("Welcome, %s1!", {"id": "Welcome"}), ("Quit Glimmerfall?", {"id": "QuitTitle"}),
    ("Leave Glimmerfall? Your progress is saved.", {"id": "QuitConfirm"}), ("Quit", {"id": "QuitYes"}),
    ("Challenge Unlocked!", {"id": "ChallengeOpen"}), ("Relax and Duel Unlocked!", {"id": "RelaxOpen"}),
    ("Great!", {"id": "OpenOk"}), ("Locked", {"id": "LockedTitle"}),
    ("Finish two missions of the adventure to play this mode.", {"id": "LockedRelax"}),
    ("Finish every mission of the adventure to take the challenge.", {"id": "LockedChallenge"}),
    ("You can now play any level you have reached in Relax mode, or against a friend in a Duel.", {"id": "RelaxOpenText"}),
    ("The Challenge is open: up to twenty challenges in a row, each with its own balls. How far can you go?",
     {"id": "ChallengeOpenText"}))
# Tutorial and power-up texts.
# Hint icons: 1 the mouse, 2 the space bar, 3 the paddle swing. The touch
# icons (4 to 7) belong to touch screens and are never asked for here.
# The power-up hints, one per power-up bit (the hint dialog picks them by
# bit; 248 serves bits without a hint of their own). They point down at the
# power-up bar.
put(233, "Shuffle: its button picks your power-ups for you at random.",
    "Choose Two: this level lets you take two power-ups instead of one.",
    "Bullet Time: everything slows down while the ball comes near the paddle, so you can line up the catch.",
    "Border: a wall round the level sends the ball back once in every shot.",
    "Guide: a line shows where the ball will go. Turn the paddle and watch it move.",
    "Katamari Ball: a bigger ball that grows with everything it breaks.",
    "Explosive Ball: press the power-up key while the ball flies and it blows up what is near it.",
    "Multi-Ball: two balls leave the paddle at once.",
    "Grow Paddle: the paddle grows wider for a while.",
    "Laser Ball: press the power-up key while the ball flies and it fires a ring of laser shots.",
    "Sticky Paddle: the ball waits on the paddle until you click, so you can aim again.",
    "Tractor Beam: press the power-up key to pull the ball back towards the paddle.",
    "Boost: your other power-ups grow stronger. Taken alone, the power-up key sets off fireworks from the ball.")
# The power-up buttons' tool-tips: the Shuffle button's heading and body
# (246, 247), then heading, body and footer for each power-up in the order
# the buttons ask for them (Bullet Time, Border, Guide, Katamari Ball,
# Explosive Ball, Multi-Ball, Grow Paddle, Laser Ball, Sticky Paddle,
# Tractor Beam, Boost). 248 is also the hint of a power-up without one of
# its own, and the replay browser names power-ups by their headings. The
# four power-ups that share the power-up key say in their footer that a
# right-click lets the other one go first.
CHOOSE = "Click to choose it"
SECOND = "Right-click: use it second"
put(246, "Shuffle", "Chooses your power-ups for you at random.",
    "Bullet Time", "Everything slows down while the ball comes near the paddle.", CHOOSE,
    "Border", "A wall round the level sends the ball back once in every shot.", CHOOSE,
    "Guide", "A line shows where the ball will go.", CHOOSE,
    "Katamari Ball", "A bigger ball that grows with everything it breaks.", CHOOSE,
    "Explosive Ball", "Press the power-up key while the ball flies and it blows up what is near it.", SECOND,
    "Multi-Ball", "Two balls leave the paddle at once.", CHOOSE,
    "Grow Paddle", "Press the power-up key and the paddle grows wider for a while.", SECOND,
    "Laser Ball", "Press the power-up key and the ball fires a ring of laser shots.", SECOND,
    "Sticky Paddle", "The ball waits on the paddle until you click, so you can aim again.", CHOOSE,
    "Tractor Beam", "Press the power-up key to pull the ball back towards the paddle.", SECOND,
    "Boost", "Your other power-ups grow stronger; alone, the power-up key sets off fireworks.", CHOOSE)
put(281, "Choose Power-ups", "Mission Power-ups", "Relax Power-ups", "Duel Power-ups",
    "Challenge %s1", "One-Run Power-ups", "Play!", "Choose Level", "Skip Level", "Main Menu",
    "Level Select", "Boss Level", "Guest 1", "Guest 2", "%s1 won, %s2 lost", "%s1 won, %s2 lost, %s3 drawn",
    "Level %s1 of 20", "Score: %s1", "Choose power-ups for the next level.", "%s1",
    "Replay", "%s1 of %s2")
put(303, "Load a Game", "Save a Game", "Load", "Save Game", "Save Shot", "Overwrite", "Rename", "Delete",
    "Open Folder", "Name:", "Rename Replay", "New name for the replay:", "Overwrite?",
    "A replay with this name exists. Overwrite it?", "Delete Replay", "Delete the replay %s1?",
    "Name Taken", "A replay called %s1 already exists.", "Level Error",
    "This file could not be read.", "This game could not be loaded. It may be from another version of Glimmerfall.",
    "Name:", "Saved:", "Mode:", "Player:", "Player 1:", "Player 2:", "Shots saved:", "Rank:",
    "%s1 %s2", "Title:", "Shots:", "Result:", "Score:", "Challenge level:", "Challenge score:",
    "Power-ups:", "Gold medal", "Silver medal", "No medal", "Perfect!", "Mission", "Relax", "Challenge",
    "Duel", "One-Run Mission")
put(349, "Take It Back?", "Your do-over lets you take this shot back. Which do you want to keep?", "Keep It",
    "Take It Back", "Story", "Chapter", "The story so far")
put(356, "Loading the story...", "Chapter %s1", "Next", "Back", "Main Menu", "Back to Map", "Next", "Back",
    "The orbs have gone quiet... for now. Thank you for playing to the end!", "The End?", "Credits")
put(367, "Play", "Levels", "Back", "Random", "Page:", "Levels %s1", "Next", "Previous",
    "Gold:", "Silver:", "Best shots:", "Best score:", "%s1", "Perfect", "Total score:", "Total shots:",
    "Perfect:", "Gold:", "Silver:", "No medal:", "Level %s1", "Mission: %s1",
    "Level: %s1", "Your Result", "Silver!", "Medal!", "Score: %s1", "Challenge Total: %s1",
    "Levels reached: %s1", "Gold medals: %s1", "Silver medals: %s1", "No medal: %s1", "Total shots: %s1",
    "Total Score", "Shots", "Score", "Time")
put(404, ("Perfect!", {"local": "1"}), "Well done!", "Restart this level", "Start the challenge again",
    "Watch the replay of this shot", "Go on to the next level", "Play another level")
# Trophy screen, dialog and progress texts.
# 413 and 414 label the trophy screen's next and previous buttons (70 wide).
put(411, "You have earned %s1 of %s2 trophies.", "Trophies", "Next",
    "Prev", "New Trophy!", "Great!", "You earned a trophy:", "You earned %s1 trophies:",
    "Look for them on the trophy screen.",
    "%s1 more missions to get silver or gold", "%s1 more missions to get gold",
    "Stages with silver so far: %s1", "Stages with gold so far: %s1", "Levels with silver so far: %s1",
    "Levels with gold so far: %s1", "Bonus balls so far: %s1", " (you have %s1)",
    "Adventure shots so far: %s1", " (done in %s1 shots)", "Adventure score so far: %s1",
    " (you scored %s1)", "Play every level of the first twelve stages to count.",
    "Level shots so far: %s1", " (done in %s1 shots)", "Level score so far: %s1", " (you scored %s1)",
    "Orbs popped so far: %s1", " (you popped %s1)", "Perfect levels so far: %s1", " (you have %s1)",
    "Perfect missions so far: %s1", " (you have %s1)", "Best challenge score so far: %s1",
    " (you scored %s1)", "Gold challenge levels so far: %s1", " (you have %s1)",
    "Best challenge level so far: %s1", " (you reached %s1)", "Gold medals with it so far: %s1",
    " (you have %s1)")
put(451, "Orb Popping", "Bonus Balls", "Perfect Missions", "Perfect Levels", "Adventure (%s1 of %s2)",
    "Levels (%s1 of %s2)", "Challenge (%s1 of %s2)", "Champion")
# The adventure map: 708 heads its statistics box (word-wrapped into the
# entry's "width"); 719 and 720 label the gold and silver counts, 718 and
# 721 the levels reached and the total shots; 725-729 are its hints (726
# shows the mission's gold and silver targets and its balls), 730 and 731
# the reminders that a power-up may still be chosen; 738 titles a stage by
# its number and 739 on name the stages.
put(701, "You have earned every trophy in Glimmerfall. You are the Glimmerfall Champion!",
    "Trophy Case", "Adventure", "Map", "Play", "The World", "The boss awaits!",
    ("Your Progress", {"width": "240"}),
    "A new stage awaits you on the map.", "Main Menu", "SAVED!", "Best", "Shots", "Score",
    "Score: %s1", "Perfect", "Total score: %s1", "Levels", "Gold", "Silver", "Shots",
    "World Map", "Story", "Play a random mission",
    "You reached a new mission! Its city now glows on the map.",
    "To win a gold medal here, finish the mission in %s1 shots or fewer; %s2 or fewer win silver. "
    "The mission gives you %s3 balls.",
    "Click a city to choose its mission. You can play every mission you have reached again.",
    "A boss mission! No power-ups here: the boss and its minions must be beaten by skill alone.",
    "A new stage! These buttons show the story so far and the world map with every stage you have reached.",
    "You have not chosen a power-up for this mission yet. Choose one below and click Play, or click OK to play without one.",
    "You may take two power-ups into this mission. Choose them below and click Play, or click OK to play on.",
    "Don't show this again", "Don't show this hint again", "%s1: %s2", "%s1 %s3: %s2", "The Last Stand",
    "Beyond the Map", "Stage %s1")
STAGES = ["Amber Coast", "Briar Woods", "Cinder Hills", "Dusk Marsh", "Ember Plains", "Frost Reach",
          "Gleam Valley", "Hollow Peaks", "Iron Steppe", "Juniper Isles", "Kestrel Cliffs", "Lumen Sea",
          "The Heart of Glimmerfall"]
put(739, *[(name, {"xadj": "0"}) for name in STAGES])

PLACES = ["Amber", "Briar", "Cinder", "Dusk", "Ember", "Frost", "Gleam", "Hollow", "Iron", "Juniper",
          "Kestrel", "Lumen", "Mist"]
ENDS = ["ford", "vale", "moor", "reach", "haven", "gate", "wick", "crest", "fall", "mere", "stead"]
EPITHETS = ["The Quiet Streets", "Old Bridge", "Market Square", "The Tall Tower", "Lantern Row",
            "The Harbour", "Orchard Lane", "The Old Mill", "Bell Hill", "The Town Wall", "The Citadel"]
missions = []
for mission in range(137):
    stage, k = divmod(mission, 11)
    missions.append(PLACES[stage] + ENDS[k])
    missions.append(EPITHETS[k] if stage < 12 else EPITHETS[k] + " at Dawn")
put(752, *missions)

put(1026, "More...",
    "Ten missions done! From here on the levels get busier: look for the shot that pops two orbs at once.",
    "Watch the blocks fly in: they show where this level's walls will stand.",
    "Mission complete! Your medal depends on your shots: %s1 or fewer earn gold, %s2 or fewer silver. "
    "The mission gave you %s3 balls.",
    "A perfect mission: not one shot wasted! It does not get better than this.",
    "One shot for the whole mission! That is as good as it gets.",
    "%s1 shots: that is a gold medal. Try the next mission!",
    "%s1 shots earned you silver. Replay the mission to go for gold, or carry on.",
    "You needed %s1 shots this time. Replay the mission for a medal, or carry on.",
    "Every mission is a row of levels that share one stock of balls. Pop every orb of a level to move on to the next.",
    ("Finish this mission in %s1 shots for a gold medal, or %s2 for silver. You have %s3 balls in all."
     "\n\n\nThe ball meter at the top shows your balls: the gold and silver bands mark the medals."
     "\n\n\nA great shot can earn a bonus ball: fill the meter at the top right by popping orbs.",
     {"TellMeMore": "2", "width": "560"}),
    # The display's pace marks: small upright marks between the balls of
    # the ball row (where the gold and the silver pace fall on one place,
    # one mark stands over the other).
    "The small upright marks among your balls show your pace for gold and silver: clear this level before your "
    "used balls pass a mark, and its medal is still within reach.",
    "Shells protect some orbs: the first hit breaks the shell, the next pops the orb.",
    "A ball that comes back to your paddle can be sent out again: keep it in play for more pops.",
    "Blocks break too. Knock them away to open a path to the orbs behind them.",
    "You turn the paddle by moving the mouse up and down. Other ways to steer are under Steering in Options > "
    "Controls.",
    "Take the ball gently: a paddle swung hard into the ball sends it off fast and wild.",
    "The Guide line shows where the ball will go. Turn the paddle slowly and watch the line before you shoot.",
    "You carry the Laser Ball: press the power-up key while the ball flies and it fires a ring of laser shots.",
    "You carry Grow Paddle: press the power-up key and the paddle grows wider for a while.", "You carry the Tractor Beam: press the power-up key to pull the ball back towards the paddle.",
    "You carry the Explosive Ball: press the power-up key while the ball flies and it blows up what is near it.", "Two of your power-ups use the power-up key: the first press uses one, the next press the other. Right-click a power-up to let it go second.",
    "Bonus balls come from hitting many orbs with one shot.",
    "Some things in this level move. Wait for the gap before you shoot.",
    "Your power-ups wait here: click one to take it into the mission.",
    "This is your last ball! Make it count: when it is gone, the mission starts again.",
    "You cleared the level with your last ball, so you get one more shot in this one. Make it count!",
    "Bullet Time with the Laser Ball: hold the power-up key and everything slows down; let it go and the ball fires its laser shots.",
    "Bullet Time with the Explosive Ball: hold the power-up key and everything slows down; let it go and the ball blows up.",
    "Rest the mouse on a level in the list to see it larger.")
# The tutorial's texts, 1057..1085: its dialogs, and the speech bubbles it
# lays out by their attributes (design pixels; "xanchor"/"yanchor" 0 centre
# the bubble on x/y, 1 put its right or bottom edge there; "icon" 1 the
# mouse, 2 the space bar, 3 the swinging paddle, placed by "iconx"/"icony",
# negative from the right or bottom edge).
def bubble(text, x=512, y=600, width=440, **more):
    attrs = {"x": str(x), "y": str(y), "width": str(width), "xanchor": "0", "yanchor": "0"}
    attrs.update({k: str(v) for k, v in more.items()})
    return (text, attrs)


HINTS = [
    # 1057: lesson 1 opens
    ("Welcome to Glimmerfall!\n\nThe glimmer orbs have gone dark. Your paddle and a ball are all it takes "
     "to pop them and bring the light back. This short lesson shows you how to aim and shoot.",
     {"width": "520"}),
    bubble("Move the mouse up and down to turn the paddle (or the way you chose in Options > Controls). Turn it "
           "to the glowing marker.", icon=3, iconx=-70, icony=44),
    bubble("Well done! Now turn the paddle the other way, to the new marker.", icon=3, iconx=-70, icony=44),
    # The ball falls as it flies: a shot aimed straight at an orb passes
    # under it, so the lessons teach aiming above the orb, and no step tells
    # the player to send the ball straight at one.
    bubble("A ball waits on the paddle. The marker aims above the orb: the ball falls as it flies.", icon=3,
           iconx=-70, icony=44),
    bubble("Now click to shoot the ball at the orb!", icon=1, iconx=-50, icony=10),
    bubble("So close! Click to shoot again.", icon=1, iconx=-50, icony=10),
    bubble("Pop! Now aim on your own. The ball falls as it flies, so aim above the new orb, then click to shoot.",
           y=640, icon=1, iconx=-50, icony=10),
    bubble("Two orbs this time. First turn the paddle to the marker.", y=640),
    bubble("Let's try that again: turn the paddle to the marker.", y=640),
    bubble("Let's make this easier: the paddle now snaps to the marker when you get close.", y=640),
    bubble("Click to shoot at the orb on the left.", y=640, icon=1, iconx=-50, icony=10),
    bubble("The ball is waiting in mid-air! Turn the paddle to the marker, and the ball will bounce "
           "off it towards the other orb.", y=640, width=480),
    bubble("Nicely done! Press Escape to open the options.", y=640),
    bubble("Here you can change the controls, the sound and more. Close the options to go on.",
           x=760, y=384, width=360),
    # 1071: lesson 2 opens
    ("Some shots take a while to play out.\n\nHold the Tab key, or the right mouse button, to fast-forward "
     "through them.", {"width": "500"}),
    bubble("The ball has stopped. Hold Tab or the right mouse button to fast-forward.", y=680),
    bubble("Keep holding to watch the ball play out at speed.", y=680),
    # 1074: lesson 2 ends
    ("That's fast-forward! Use it whenever a shot takes its time.", {"width": "460"}),
    # 1075: lesson 1 ends
    ("You can aim and shoot!\n\nPop every orb in a level to clear it. The fewer shots you take, the better "
     "your medal.", {"width": "500"}),
    # 1076: lesson 3 opens
    ("Blocks stand in the way of some shots.\n\nBounce the ball off them to reach the orbs behind.",
     {"width": "480"}),
    bubble("Bounce the ball off the block to pop the orb.", x=300, y=120),
    bubble("Great! Pop %s1 more.", x=300, y=120),
    # 1079: lesson 3 ends
    ("Good bouncing! Blocks of every kind are waiting in the missions.", {"width": "460"}),
    # 1080: lesson 4 opens
    ("Sometimes a ball falls from above.\n\nTurn the paddle under it so that it bounces onto the orb. "
     "Click when you are ready to let it fall.", {"width": "500"}),
    bubble("Turn the paddle, then click to let the ball fall.", y=720, icon=1, iconx=-50, icony=10),
    bubble("Another one! Turn and click.", y=720),
    bubble("The ball now comes from the left.", y=720),
    bubble("And now from the right.", y=720),
    # 1085: lesson 4 ends
    ("You have mastered the paddle! The cities of Glimmerfall are waiting for you.", {"width": "460"}),
]
assert len(HINTS) == 1086 - 1057, len(HINTS)
put(1057, *HINTS)
put(1086, "How to Play", "Close", "Next", "Previous", "Page %s1 of %s2")

# --- help pages: seven pages, each opened by an entry named Page... ---------
HELP = [
    (1091, [("PageBasics", {}, "How to Play", {"font": "2", "color": "1", "justify": "0"}),
            ("Goal", {}, "Pop every orb in a level to clear it. Your paddle turns in the middle of the level and sends the ball "
                            "out; the ball falls back, bouncing off blocks, orbs and your paddle.", {"y": "+b12"}),
            # The mouse beside the paddle rises 50 above its place as the
            # paddle turns: the line stands low enough to keep it off the text.
            ("Aim", {}, "Move the mouse up and down to turn the paddle, and click to shoot.", {"y": "+b44", "x": "150", "image": "paddlemove", "imgx": "10", "imgy": "+0"}),
            ("Balls", {}, "Every shot takes one ball. The levels of a mission share its balls; a relax level has balls of its own. "
                          "A shot ends once nothing is left in play.", {"y": "+b50"}),
            ("Medals", {}, "Clear a mission or a level in few shots for a gold or silver medal.", {"y": "+b12"})]),
    (1096, [("PageMouse", {}, "Using the Mouse", {"font": "2", "color": "1", "justify": "0"}),
            ("Move", {}, "Move the mouse up and down to turn the paddle (Steering: Mouse up and down, in Options > Controls).", {"y": "+b12", "x": "120", "image": "mouse1", "imgx": "20", "imgy": "+0"}),
            # The mouse pictures stand left of the lines at x 120, so this
            # line needs no room below the first picture: the page's lines
            # all fit in its area with the two-line text above.
            ("Click", {}, "Click the left button to shoot the ball, and again to use your power-up.", {"y": "+b12", "x": "120"}),
            ("Right", {}, "Click the right button to use your second power-up. Hold the middle button to fast-forward.", {"y": "+b12", "x": "120", "image": "mouse2", "imgx": "20", "imgy": "+0"}),
            ("Fine", {}, "Turn the mouse wheel to move the paddle a little for careful shots.", {"y": "+b30", "x": "10"}),
            ("Schemes", {}, "Other Steering choices in Options > Controls: Mouse left and right, Mouse in any direction, "
                             "Paddle faces the pointer, Paddle end points at the pointer.", {"y": "+b12"}),
            ("Pause", {}, "Press Escape, Space or P to pause and open the options.", {"y": "+b12"}),
            ("Menu", {}, "Main Menu in the options leaves the level.", {"y": "+b12"}),
            ("Tip", {}, "Watch the ball's path: it is the same every time you take the same shot.", {"y": "+b12", "color": "1"})]),
    (1105, [("PageBlocks", {}, "Blocks and Orbs", {"font": "2", "color": "1", "justify": "0"}),
            ("Orbs", {}, "Orbs are the glowing creatures you must pop. Some wear shells that break first.", {"y": "+b12", "x": "120", "image": "orb", "imgx": "10", "imgy": "+0"}),
            ("Wood", {}, "Wood breaks at the first hit, stone at the second and steel at the third.", {"y": "+b40"}),
            ("Vines", {}, "Vines grow back before every shot.", {"y": "+b12"}),
            ("Lava", {}, "Lava heals between hits: only three hits in quick succession break it.", {"y": "+b12"}),
            ("Fields", {}, "Force fields and permanent blocks never break: bounce the ball off them.", {"y": "+b12"}),
            ("Boss", {}, "At the end of each stage the boss waits with its minions; power-ups do not work against it.", {"y": "+b12"})]),
    (1112, [("PagePowerups", {}, "Power-ups", {"font": "2", "color": "1", "justify": "0"}),
            ("Earn", {}, "New power-ups open up as you travel further in the adventure. Choose them before you play: on the map "
                         "for a mission, in the power-up box in the other modes.", {"y": "+b12"}),
            ("Border", {}, "Border: a wall round the level sends the ball back once in every shot.", {"y": "+b12"}),
            ("Guide", {}, "Guide: a line shows where the ball will go.", {"y": "+b8"}),
            ("Sticky", {}, "Sticky Paddle: the ball waits on the paddle until you click.", {"y": "+b8"}),
            ("Multi", {}, "Multi-Ball: two balls at once.", {"y": "+b8"}),
            ("Laser", {}, "Laser Ball: the power-up key makes the ball fire a ring of laser shots.", {"y": "+b8"}),
            ("Time", {}, "Bullet Time: everything slows down while the ball comes at the paddle.", {"y": "+b8"}),
            ("More", {}, "There are more: Grow Paddle, Tractor Beam, Explosive Ball, Katamari Ball, Boost, Bonus Ball and the "
                         "Do-Over.", {"y": "+b8"})]),
    (1121, [("PageKeyboard", {"type": "keyboard"}, "Keyboard", {"font": "2", "color": "1", "justify": "0"}),
            ("Left", {}, "Left and Right arrows: turn the paddle (faster with Shift held).", {"y": "+b12"}),
            ("Up", {}, "Up and Down arrows, or the mouse wheel: turn the paddle a little.", {"y": "+b8"}),
            ("Q", {}, "Q: shoot the ball, or use your power-up while it flies.", {"y": "+b8"}),
            ("W", {}, "W: use your second power-up.", {"y": "+b8"}),
            ("Escape", {}, "Escape or Space: pause and open the options.", {"y": "+b8"}),
            ("Pause", {}, "P, Enter, Backspace and Delete pause as well.", {"y": "+b8"}),
            ("F", {}, "F or Tab, held: fast-forward the ball; so does the middle mouse button.", {"y": "+b8"}),
            ("Chat", {}, "In a network duel, C opens the chat and Enter starts a message.", {"y": "+b8"}),
            ("Replay", {}, "In a replay, the replay panel's buttons pause, step and rewind the shots.", {"y": "+b8"}),
            ("Keys", {}, "The arrow keys turn the paddle whichever Steering is chosen in Options > Controls.", {"y": "+b12", "color": "1"})]),
    (1132, [("PageReplay", {"type": "replay"}, "Replays", {"font": "2", "color": "1", "justify": "0"}),
            ("Intro", {}, "Every shot you take is recorded. Watch it again with these buttons:", {"y": "+b12"}),
            ("Play", {}, "Play or pause the replay.", {"y": "+b12", "x": "60", "image": "replay_play", "imgx": "10", "imgy": "+0"}),
            ("Prev", {}, "Go to the previous shot.", {"y": "+b14", "x": "60", "image": "replay_prev", "imgx": "10", "imgy": "+0"}),
            ("Next", {}, "Go to the next shot.", {"y": "+b14", "x": "60", "image": "replay_next", "imgx": "10", "imgy": "+0"}),
            ("Rewind", {}, "Rewind the shot.", {"y": "+b14", "x": "60", "image": "replay_rewind", "imgx": "10", "imgy": "+0"}),
            ("Slowmo", {}, "Play in slow motion.", {"y": "+b14", "x": "60", "image": "replay_slowmo", "imgx": "10", "imgy": "+0"}),
            ("File", {}, "Save the replay to a file.", {"y": "+b14", "x": "60", "image": "replay_file", "imgx": "10", "imgy": "+0"}),
            ("Close", {}, "Close the replay and go back to the game.", {"y": "+b14", "x": "60", "image": "replay_close", "imgx": "10", "imgy": "+0"}),
            ("Hint", {}, "Save a replay to a file to keep it after you leave the game.", {"y": "+b14", "color": "1"})]),
    (1142, [("PageModes", {}, "Game Modes", {"font": "2", "color": "1", "justify": "0"}),
            ("Adventure", {}, "Adventure: travel the map and save the cities mission by mission.", {"y": "+b12"}),
            ("Relax", {}, "Relax: play the levels you have reached, each with its own balls.", {"y": "+b8"}),
            ("Challenge", {}, "Challenge: up to twenty challenges in a row. How far can you go?", {"y": "+b8"}),
            ("Duel", {}, "Duel: take turns with a friend on this computer or over the network.", {"y": "+b8"}),
            ("Trophies", {}, "Trophies: earned for what you do over many games.", {"y": "+b8"}),
            ("Story", {}, "Story: the tale of Glimmerfall unfolds as you reach new stages.", {"y": "+b8"}),
            ("Bonus", {}, "Fill the bonus meter at the top right to win a ball back.", {"y": "+b8"}),
            ("Scores", {}, "Each orb popped in one shot scores more than the one before.", {"y": "+b8"}),
            ("Perfect", {}, "Clear each level of a mission in one shot for a perfect mission.", {"y": "+b8"}),
            ("Shots", {}, "Shots count, not time: think before you shoot.", {"y": "+b8"}),
            ("Help", {}, "Open this help from the options at any time.", {"y": "+b8"}),
            ("Luck", {}, "Good luck, defender of Glimmerfall!", {"y": "+b16", "color": "1", "justify": "0"})]),
]
for first, entries in HELP:
    for i, (name, extra, text, attrs) in enumerate(entries):
        attrs = dict(attrs)
        attrs.update(extra)
        attrs["id"] = name
        T[first + i] = (text, attrs)
assert all(i in T for i in range(1091, 1155)), [i for i in range(1091, 1155) if i not in T]
T[1155] = ("Turn the pages with Previous and Next below.", {"id": "HelpEnd"})

# --- credits ----------------------------------------------------------------
put(1156, ("Back", {"id": "Back"}), ("Glimmerfall", {"id": "Title"}),
    ("Glimmerfall was made by the Glimmerfall Team.", {"id": "Intro"}),
    "Everything you see and hear was made for this game: the pictures are drawn by our own code, "
    "the letters come from the DejaVu fonts, and the sounds and music are synthesised.",
    "Thank you to everyone who played early versions and told us what they thought.",
    "No orbs were harmed in the making of this game. Well, a few.",
    "Glimmerfall uses SDL2, zlib, libpng, libjpeg, libvorbis, Opus, FreeType and fontconfig.",
    "The DejaVu fonts are free fonts based on Bitstream Vera.",
    "Thank you for playing!", "Thanks for Playing!")
CREDITS = [("Design", 1), ("The Glimmerfall Team", 3), ("Programming", 1), ("Game and framework", 2),
           ("Physics and particles", 2), ("Network play", 3), ("Pictures", 1), ("Drawn by artgen", 2),
           ("Trophies and medals", 3), ("Fonts", 1), ("DejaVu Sans, rendered by fontgen", 3),
           ("Sound and Music", 1), ("Synthesised by soundgen", 3), ("Levels", 1), ("Written by levelgen", 2),
           ("Tested in the editor", 3), ("Story", 1), ("The Glimmerfall Team", 3), ("Testing", 1),
           ("Everyone who bounced a ball", 3),
           ("Glimmerfall is a game about patience: every level can be finished, and every shot teaches you something.", 4),
           ("Special Thanks", 1), ("Our families", 2), ("Our friends", 2), ("The free software community", 3)]
for i, (text, kind) in enumerate(CREDITS):
    T[1166 + i] = (text, {"id": "Line%d" % (i + 1), "type": str(kind), "yadd": "10" if kind == 1 else "0"})
first_free = 1166 + len(CREDITS)
for i in range(first_free, 1226):
    T[i] = ("", {"id": "Spare%d" % (i - first_free + 1)})
T[1226] = ("", {"id": "End"})
T[1227] = ("The Cast", {"id": "Cast"})
CAST = [("Pip", "The orb who started it all. Pip pops up everywhere, always curious.", {"orb": "1"}),
        ("Old Bolt", "The grumpy boss of the first stage. He wears his hat with pride.", {"orb": "3", "hat": "1"}),
        ("Shade", "A lost orb, turned grey by the spreading gloom.", {"orb": "2"}),
        ("Pip's Cousin", "Looks the other way whenever there's trouble.", {"orb": "1", "side": "2"}),
        ("The Watcher", "Sees every shot you take.", {"orb": "1"}),
        ("Captain Gloom", "Leads the grey orbs across the marsh.", {"orb": "2", "side": "2"}),
        ("Big Brass", "The boss of the iron steppe.", {"orb": "3", "hat": "2"}),
        ("Twinkle", "Sparkles when she bounces.", {"orb": "1", "side": "2"}),
        ("Murk", "Hides behind steel blocks.", {"orb": "2"}),
        ("The Twins", "Never seen apart.", {"orb": "1"}),
        ("Lady Cinder", "Rules the hills of ash.", {"orb": "3", "hat": "2", "side": "2"}),
        ("Dim", "Not the brightest orb.", {"orb": "2", "side": "2"}),
        ("The Keeper", "Guards the heart of Glimmerfall.", {"orb": "3"}),
        ("You", "The defender of Glimmerfall.", {"orb": "1"})]
for i, (name, desc, attrs) in enumerate(CAST):
    T[1228 + 2 * i] = (name, dict(attrs, id="Cast%d" % (i + 1)))
    T[1229 + 2 * i] = (desc, {"id": "Cast%dText" % (i + 1)})
put(1256, ("Made with care", {"id": "MadeWith"}),
    ("Every level, picture, sound and word of Glimmerfall belongs to this game.", {"id": "MadeWithText"}),
    ("Old Bolt has taken his hat off for the occasion.", {"id": "HatOff"}),
    ("Credits", {"id": "Credits"}), ("Scroll with the mouse wheel or the arrow keys.", {"id": "Scroll"}),
    ("Click a picture to see who it is.", {"id": "ClickPicture"}), ("Back to Menu", {"id": "BackToMenu"}),
    ("Audio Set-up", {"id": "AudioSetup"}))
# The network duel's leave question, and why the address entry shows no
# internet address (its address server's answer, or lack of one).
put(1272, "Leave Duel?", "Leave this duel? It ends for your opponent too.",
    "The address server was not found.", "The address server did not answer.",
    "The address server gave no usable answer.", "The address server could not be reached.")

# --- trophies ----------------------------------------------------------------
SHAPES = ["BeerGlass", "BigTower", "Bowl", "Goblet", "Medal", "SmallTower", "WineGlass"]
FLAIRS = ["Handle1", "Handle2, Base1", "Handle4, Mid1", "Wheat, Base2", "Lid, Handle5", "Drum, Handle6",
          "WheatV, Base3b", "Star, Mid2, Base1b"]
MEDALS = ["Medal", "BigStar", "Eagle", "EagleW", "MedStar1", "MedStar2+", "Wheat, TinyStars1", "Eagle+, BigStar+"]


# The colour each trophy has by its place (1 gold, 2 silver, 3 bronze): the
# game's own default, written out so that the file says what it shows.
DEFAULT_COLOURS = {}
for group in range(3):
    for k in range(4):
        DEFAULT_COLOURS[32 + 8 * group + k] = 2
for k in range(4):
    DEFAULT_COLOURS[56 + k] = 2
for base in (64, 72):
    for k, colour in enumerate([3, 3, 2, 2, 2, 1, 1, 1]):
        DEFAULT_COLOURS[base + k] = colour
for k in range(4):
    DEFAULT_COLOURS[80 + k] = 2


def trophy(n, name, desc, count=None, color=None):
    """A trophy's two entries; its look follows from its place n."""
    shape = SHAPES[n % 7]
    attrs = {"id": "Trophy%d" % (n + 1), "trophy": shape, "flair": FLAIRS[n % 8]}
    if shape == "Medal":
        attrs["medal"] = MEDALS[n % 8]
    attrs["count"] = str(count if count is not None else 0)
    attrs["color"] = str(color if color is not None else DEFAULT_COLOURS.get(n, 1))
    return (name, attrs), (desc, {"id": "Trophy%dText" % (n + 1)})


def trophies(first_id, first_index, rows):
    out = []
    for i, row in enumerate(rows):
        out.extend(trophy(first_index + i, *row))
    put(first_id, *out)


trophies(587, 0, [("Orb Popper", "Pop %s1 orbs.", 500), ("Orb Buster", "Pop %s1 orbs.", 2000),
                  ("Orb Blaster", "Pop %s1 orbs.", 5000), ("Orb Enforcer", "Pop %s1 orbs.", 10000),
                  ("Orb Slayer", "Pop %s1 orbs.", 25000), ("Orb Conqueror", "Pop %s1 orbs.", 50000),
                  ("Orb Vanquisher", "Pop %s1 orbs.", 100000), ("Orb Eradicator", "Pop %s1 orbs.", 250000)])
trophies(603, 8, [("Ball Maker", "Earn %s1 bonus balls.", 10), ("Ball Producer", "Earn %s1 bonus balls.", 50),
                  ("Ball Generator", "Earn %s1 bonus balls.", 100), ("Ball Accumulator", "Earn %s1 bonus balls.", 250),
                  ("Rainmaker", "Earn %s1 bonus balls.", 500), ("Ballerina", "Earn %s1 bonus balls.", 1000),
                  ("Good Job!", "Earn %s1 bonus balls.", 2500), ("Bonus Ball President", "Earn %s1 bonus balls.", 5000)])
trophies(619, 16, [("Perfect Level", "Finish a level perfectly.", 1), ("%s1 Perfect Levels", "Finish %s1 levels perfectly.", 5),
                   ("%s1 Perfect Levels", "Finish %s1 levels perfectly.", 10), ("%s1 Perfect Levels", "Finish %s1 levels perfectly.", 25),
                   ("%s1 Perfect Levels", "Finish %s1 levels perfectly.", 50), ("%s1 Perfect Levels", "Finish %s1 levels perfectly.", 100),
                   ("Junior Perfectionist", "Finish %s1 levels perfectly.", 150), ("Senior Perfectionist", "Finish %s1 levels perfectly.", 250)])
trophies(635, 24, [("Perfect City", "Finish a mission perfectly.", 1), ("Three Cities", "Finish %s1 missions perfectly.", 3),
                   ("Super City Saver", "Finish %s1 missions perfectly.", 5), ("City Slicker", "Finish %s1 missions perfectly.", 7),
                   ("Perfect Decathlete", "Finish %s1 missions perfectly.", 10), ("Hardcore Defender", "Finish %s1 missions perfectly.", 25),
                   ("Type A Personality", "Finish %s1 missions perfectly.", 50), ("Zen Master", "Finish %s1 missions perfectly.", 100)])
adventure = []
for group in range(3):
    for rank in range(4 * group, 4 * group + 4):
        adventure.append(("Stage %d Silver" % (rank + 1), "Win silver or gold on every mission of stage %d." % (rank + 1)))
    for rank in range(4 * group, 4 * group + 4):
        adventure.append(("Stage %d Gold" % (rank + 1), "Win gold on every mission of stage %d." % (rank + 1)))
adventure += [("Stage 13 Silver", "Win silver or gold on every mission of stage 13."),
              ("%s1 Silver Stages", "Win silver or better on every mission of %s1 stages.", 4),
              ("%s1 Silver Stages", "Win silver or better on every mission of %s1 stages.", 8),
              ("Silver Medalist", "Win silver or better on every mission of all %s1 stages.", 13),
              ("Stage 13 Gold", "Win gold on every mission of stage 13."),
              ("%s1 Gold Stages", "Win gold on every mission of %s1 stages.", 4),
              ("%s1 Gold Stages", "Win gold on every mission of %s1 stages.", 8),
              ("Gold Medalist", "Win gold on every mission of all %s1 stages.", 13)]
trophies(459, 32, adventure)
trophies(555, 64, [("Orb Scorer", "Score %s1 points in the adventure.", 250000),
                   ("Point Millionaire", "Score %s1 points in the adventure.", 1000000),
                   ("Scoring Boss", "Score %s1 points in the adventure.", 2500000),
                   ("Point Mogul", "Score %s1 points in the adventure.", 5000000),
                   ("Point Tycoon", "Score %s1 points in the adventure.", 10000000),
                   ("Great Score", "Score %s1 points in the adventure.", 15000000),
                   ("One Percenter", "Score %s1 points in the adventure.", 20000000),
                   ("King of the World", "Score %s1 points in the adventure.", 30000000)])
trophies(571, 72, [("Ball Saver", "Finish the whole adventure in %s1 shots or fewer.", 2000),
                   ("Ball Keeper", "Finish the whole adventure in %s1 shots or fewer.", 1800),
                   ("Ball Protector", "Finish the whole adventure in %s1 shots or fewer.", 1600),
                   ("Ball Guardian", "Finish the whole adventure in %s1 shots or fewer.", 1400),
                   ("Ball Hero", "Finish the whole adventure in %s1 shots or fewer.", 1250),
                   ("Ball Defender", "Finish the whole adventure in %s1 shots or fewer.", 1100),
                   ("Ball Saviour", "Finish the whole adventure in %s1 shots or fewer.", 1000),
                   ("Ball Champion", "Finish the whole adventure in %s1 shots or fewer.", 900)])
trophies(523, 80, [("%s1 Silver Levels", "Win silver or better on %s1 levels.", 100),
                   ("%s1 Silver Levels", "Win silver or better on %s1 levels.", 200),
                   ("%s1 Silver Levels", "Win silver or better on %s1 levels.", 300),
                   ("Silver Leveller", "Win silver or better on all %s1 levels.", 396),
                   ("%s1 Gold Levels", "Win gold on %s1 levels.", 100),
                   ("%s1 Gold Levels", "Win gold on %s1 levels.", 200),
                   ("%s1 Gold Levels", "Win gold on %s1 levels.", 300),
                   ("Gold Leveller", "Win gold on all %s1 levels.", 396)])
trophies(539, 88, [("%s1 Level Points", "Score %s1 points over all levels.", 5000000),
                   ("%s1 Level Points", "Score %s1 points over all levels.", 10000000),
                   ("%s1 Level Points", "Score %s1 points over all levels.", 15000000),
                   ("%s1 Level Points", "Score %s1 points over all levels.", 20000000),
                   ("Thrifty", "Finish every level in %s1 shots or fewer in all.", 1500),
                   ("Frugal", "Finish every level in %s1 shots or fewer in all.", 1250),
                   ("Sharpshooter", "Finish every level in %s1 shots or fewer in all.", 1000),
                   ("Marksman", "Finish every level in %s1 shots or fewer in all.", 800)])
POWER_TROPHIES = [("Force for Good", "Border"), ("Victory in Sight", "Guide"), ("Stick to It", "Sticky Paddle"),
                  ("Katamari Fan", "Katamari Ball"), ("Master Juggler", "Multi-Ball"),
                  ("Energy Weapon Expert", "Laser Ball"), ("Time Lord", "Bullet Time"),
                  ("Reach for the Stars", "Grow Paddle"), ("Ball Beamer", "Tractor Beam"),
                  ("Demolitions Expert", "Explosive Ball"), ("Booster Shot", "Boost")]
challenge = [(name, "Win %%s1 gold medals with the %s power-up in the challenge." % power, 10)
             for name, power in POWER_TROPHIES]
challenge += [("Glimmerfall Expert", "Win gold on %s1 challenge levels.", 25),
              ("Glimmerfall Star", "Win gold on %s1 challenge levels.", 100),
              ("Challenge Survivor", "Get past challenge level %s1.", 5),
              ("Challenge Climber", "Get past challenge level %s1.", 10),
              ("Challenge Conqueror", "Get past challenge level %s1.", 20)]
trophies(667, 96, challenge)
trophies(651, 112, [(name, "Score %s1 points in one challenge.", count) for name, count in
                    [("Challenge Accepted", 100000), ("Challenge Initiate", 250000), ("Challenge Adept", 500000),
                     ("Challenge Star", 1000000), ("Challenge Master", 2000000), ("Challenge Wizard", 3000000),
                     ("Challenge Ninja", 4000000), ("Challenge Destroyer", 5000000)]])
trophies(699, 120, [("Glimmerfall Champion", "Earn every other trophy.", None, 1)])

# --- power-ups added to the row after the first eleven -------------------------
# The tool-tips of Do-Over and Bonus Ball (heading, body, footer each), then
# their hints when they are unlocked; the row and the hint dialog look these
# up by bit beside the earlier ones.
put(1264, "Do-Over", "Once in each level, take back a shot that went wrong and try it again.", CHOOSE,
    "Bonus Ball", "The bonus meter fills faster, so a free ball comes sooner.", CHOOSE,
    "Do-Over: once in each level, a shot that went wrong can be taken back and tried again.",
    "Bonus Ball: the bonus meter fills faster, so a free ball comes sooner.")

# --- the player's own files ---------------------------------------------------
# The title of the message that tells the player what went wrong with the
# settings or a player file, then its text for each kind of problem in the
# order the program numbers them: %s1 is the file, %s2 where its damaged
# bytes were kept.
put(1278, "Saved Data",
    "Glimmerfall cannot read %s1. The file is left as it is and nothing is saved over it: "
    "check that it can be read, then start Glimmerfall again.",
    "%s1 was damaged. It has been kept as %s2, and what it held starts afresh.",
    "%s1 is damaged and could not be moved aside. It is left as it is and nothing is saved over it.",
    "%s1 was saved by a newer version of Glimmerfall. It is left as it is and nothing is saved over it.",
    "%s1 could not be saved. The copy saved before is kept.",
    "The list of players %s1 was damaged. It has been kept as %s2, and the players have been found "
    "again from their own files.",
    "%s1 held a value that cannot be right, and it has been put right. A copy of the file as it was "
    "is kept as %s2.")

# What follows for play where such a file is left as it is, said after the
# problem's text: a player of that file, or the players of a list kept as it
# is. Then the texts of a list of players that was missing, and of one that
# did not name every player's file (%s1 the list).
put(1290, "This player starts afresh here, and nothing this player does now will be kept.",
    "The players have been found from their own files, and what they play is kept in those files.",
    "The list of players %s1 was missing. The players have been found again from their own files.",
    "The list of players %s1 did not name every player. The players missing from it have been found "
    "again from their own files.")

# --- the replay file browser, added after the first texts -----------------------
# The message after a save (header, text with the saved name), and the word
# in the details panel while the folder holds no saved game.
put(1287, "Game Saved", "Your game was saved as \"%s1\".",
    "You have no saved games yet. To keep one, watch its replay and click the file button at the top.")

# --- the network duel's rematch, added after the first texts ------------------
# The notice of a machine that said yes while it waits for the rematch to
# start (%s1 the opponent), and the one after that wait ran out.
put(1294, "Waiting for %s1 to start the rematch...",
    "The rematch with %s1 did not start. The duel goes on.")

# --- the player's own files, added after the first texts ----------------------
# A save that failed where no copy of the file had been saved before (a first
# save, or a list of players made again after the damaged one was kept
# aside): %s1 is the file.
put(1296, "%s1 could not be saved, and no copy of it had been saved before.")

# --- spare numbers ----------------------------------------------------------
# Entries the game does not read yet keep their place with a text of their
# neighbours' kind, so that the numbers after them stay where the code wants
# them.
for i in range(COUNT):
    if i not in T:
        T[i] = ("", {"id": "Unused%d" % i})


def entry(i):
    value = T[i]
    text, attrs = (value, {}) if isinstance(value, str) else value
    attrs = dict(attrs)
    ident = attrs.pop("id", str(i))
    parts = ["<String id=%s" % quoteattr(ident)]
    for name in sorted(attrs):
        parts.append(" %s=%s" % (name, quoteattr(attrs[name])))
    if text == "":
        return "".join(parts) + "/>"
    # A line break is written "&cr;": the reader joins the lines of a text.
    return "".join(parts) + ">" + escape(text).replace("\n", "&cr;") + "</String>"


GROUPS = {0: "Dialog", 212: "Menu", 411: "Trophies", 739: "Stages", 752: "Missions", 1086: "Help",
          1156: "Credits", 1264: "Powerups", 1272: "Network", 1278: "PlayerFiles", 1287: "ReplayFiles",
          1290: "PlayerFilesThen", 1294: "NetworkRematch", 1296: "PlayerFilesNoCopy"}
GROUP_ENDS = {211, 458, 751, 1025, 1155, 1263, 1271, 1277, 1285, 1289, 1293, 1295, 1296}


def render():
    lines = ["<!-- Player-visible texts of Glimmerfall, made by tools/stringsgen.py: edit",
             "     that and run it again. Texts are numbered in file order; code finds them",
             "     by number or by \"Group_Id\". \"%s1\" to \"%s4\" are filled in when a",
             "     text is shown. -->"]
    group_open = False
    for i in range(COUNT):
        if i in GROUPS:
            if group_open:
                lines.append("</Group>")
            lines.append("<Group id=%s>" % quoteattr(GROUPS[i]))
            group_open = True
        lines.append(("  " if group_open else "") + entry(i))
        if i in GROUP_ENDS and group_open:
            lines.append("</Group>")
            group_open = False
    if group_open:
        lines.append("</Group>")
    return "\n".join(lines) + "\n"


def main():
    text = render()
    if "--check" in sys.argv[1:]:
        with open(OUT, encoding="utf-8") as f:
            if f.read() != text:
                sys.exit("stringsgen: %s is not what tools/stringsgen.py writes" % OUT)
        return
    with open(OUT, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
