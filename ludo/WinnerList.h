#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/ObjRef.h"
#include "platform/Visuals.h"

// The result controller of both boards: counts each colour's finished ghutis every frame, gives a
// colour that has finished its place and rank label and takes it out of the turn order, and ends
// the match with the ranked result panel once at most one colour is left.
class WinnerList : public eng::ComponentOf<WinnerList> {
 public:
  void Awake() override;
  void Start() override;
  void Update() override;

  // Builds and shows the result panel of a local match.
  void SetupWinnerList();
  // Builds and shows the result panel of an online match.
  void SetUpWinnerMultiplayer();
  // Destroys every crowded-cell marker and badge.
  void FlushAlertAndCount();
  // Forces the turn to pass.
  void ChangeTurnNow();

  std::vector<std::string> winners;
  int AllowedValue = -1;
  std::array<std::string, 4> numValues{"st", "nd", "rd", "th"};
  bool GameOver = false;
  std::map<std::string, eng::Sprite> tags;
  std::map<std::string, std::string> PlayerNames;
  std::array<eng::Sprite, 4> ghutis;
  std::vector<eng::Sprite> avatrs;
  std::vector<eng::Sprite> rankBadge;
  eng::ObjRef Badge;
  eng::ObjRef ListInfo;
  eng::ObjRef WinnerPanel;
  eng::ObjRef SpawnPanel;

  static thread_local eng::CompRef<WinnerList> GetWinner;
};
